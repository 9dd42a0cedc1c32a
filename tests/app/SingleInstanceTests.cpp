#include "app/SingleInstance.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace palvo;

namespace {

// Generous: the socket's turns run on a loaded machine.
constexpr int kDeadlineMs = 10000;

// Runs Qt's events until `condition` holds or the deadline passed; whether it held.
template <class Condition>
bool processUntil(Condition condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < kDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

QString instanceFolder() { return QDir(test::temporaryFolder()).filePath(QStringLiteral("run/palvo")); }

TEST(SingleInstance, ASecondClaimInTheSameSessionFailsUntilTheFirstEnds)
{
    auto first = std::make_unique<SingleInstance>(instanceFolder());
    ASSERT_TRUE(first->claim());

    SingleInstance second(instanceFolder());
    EXPECT_FALSE(second.claim()) << "the lock is taken";
    EXPECT_TRUE(first->isClaimed()) << "the first is left as it is";

    first.reset();
    SingleInstance third(instanceFolder());
    EXPECT_TRUE(third.claim()) << "the lock goes with the instance that held it";
}

TEST(SingleInstance, ALockLeftByAProcessThatIsGoneIsTakenOver)
{
    QDir().mkpath(instanceFolder());
    // A lock file naming a process that does not run (what a crash leaves).
    QFile stale(QDir(instanceFolder()).filePath(QStringLiteral("instance.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483646\nPalvo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance instance(instanceFolder());
    EXPECT_TRUE(instance.claim());
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningInstance)
{
    SingleInstance running(instanceFolder());
    ASSERT_TRUE(running.claim());
    QList<QStringList> received;
    QObject::connect(&running, &SingleInstance::messageReceived, [&received](const QStringList& arguments) { received.append(arguments); });

    const QStringList arguments { QStringLiteral("palvo://settings/appearance"), QStringLiteral("/home/user/Notes ü.txt"), QString() };
    std::atomic<int> answered = -1;
    std::thread later([&] { answered = SingleInstance::forward(instanceFolder(), arguments, kDeadlineMs) ? 1 : 0; });
    const bool done = processUntil([&] { return answered != -1; });
    later.join();

    ASSERT_TRUE(done);
    EXPECT_EQ(answered, 1) << "the running instance acknowledged";
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front(), arguments);
}

TEST(SingleInstance, ForwardingWithoutARunningInstanceFails)
{
    EXPECT_FALSE(SingleInstance::forward(instanceFolder(), { QStringLiteral("x") }, 1000));
}

TEST(SingleInstance, AnOversizedOrMalformedMessageIsRefused)
{
    SingleInstance running(instanceFolder());
    ASSERT_TRUE(running.claim());
    int received = 0;
    QObject::connect(&running, &SingleInstance::messageReceived, [&received] { ++received; });

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray oversized(4, 0);
    qToBigEndian<quint32>(SingleInstance::maximumMessageBytes + 1, oversized.data());
    QByteArray malformed(4, 0);
    qToBigEndian<quint32>(3, malformed.data());
    malformed += QByteArray("\xff\xff\xff", 3);
    for (const Case& c : { Case { "oversized", oversized }, Case { "malformed", malformed } }) {
        SCOPED_TRACE(c.what);
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        ASSERT_TRUE(processUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(c.bytes);
        socket.flush();
        EXPECT_TRUE(processUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; })) << "the instance hangs up";
        EXPECT_EQ(socket.readAll(), QByteArray()) << "no acknowledgement";
    }
    EXPECT_EQ(received, 0);
}

} // namespace
