#include "app/InstanceMessage.h"
#include "app/SingleInstance.h"
#include "foundation/Log.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/resource.h>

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
    ASSERT_EQ(first->claim(), SingleInstance::Claim::taken);

    SingleInstance second(instanceFolder());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere) << "the lock is taken";
    EXPECT_TRUE(second.failure().isEmpty());
    EXPECT_TRUE(first->isClaimed()) << "the first is left as it is";

    first.reset();
    SingleInstance third(instanceFolder());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::taken) << "the lock goes with the instance that held it";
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
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::taken);
}

TEST(SingleInstance, ALockThatCannotBeMadeIsNoOtherInstanceAndSaysWhatFailed)
{
    // A folder that cannot be made: a file stands where its parent would be.
    test::writeFile(QDir(test::temporaryFolder()).filePath(QStringLiteral("file")));
    const QString underAFile = QDir(test::temporaryFolder()).filePath(QStringLiteral("file/palvo"));
    SingleInstance blocked(underAFile);
    EXPECT_EQ(blocked.claim(), SingleInstance::Claim::impossible);
    EXPECT_TRUE(blocked.failure().contains(underAFile)) << blocked.failure().toStdString();
    EXPECT_FALSE(blocked.isClaimed());

    // A lock file that cannot be written, as on a full disk (here: no file may grow).
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
    SingleInstance full(instanceFolder());
    const SingleInstance::Claim claim = full.claim();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(claim, SingleInstance::Claim::impossible);
    EXPECT_TRUE(full.failure().contains(full.lockPath())) << full.failure().toStdString();
    EXPECT_TRUE(full.failure().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << full.failure().toStdString();

    // Once the lock can be written, the same folder is claimed.
    EXPECT_EQ(full.claim(), SingleInstance::Claim::taken);
}

// The lock reads a lock file it finds, to see whether its process still runs: a pipe in
// its place (or a link to one, or to a device) would hold the start for good. Such a lock
// is never opened: the claim fails at once and says what lies there.
TEST(SingleInstance, ALockThatIsNoFileFailsTheClaimAtOnceAndSaysWhatItIs)
{
    const struct {
        const char* what;
        std::function<void(const QString& lock, const QString& elsewhere)> make;
        const char* kind;
    } cases[] = {
        { "a named pipe", [](const QString& lock, const QString&) { test::makeNamedPipe(lock); }, "a named pipe" },
        { "a link to a named pipe", [](const QString& lock, const QString& elsewhere) { QFile::link(test::makeNamedPipe(elsewhere + "/pipe"), lock); },
            "a named pipe" },
        { "a socket", [](const QString& lock, const QString&) { test::makeSocketFile(lock); }, "a socket" },
        { "a link to a device", [](const QString& lock, const QString&) { QFile::link("/dev/zero", lock); }, "a device" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QDir(test::temporaryFolder()).filePath(QString::fromLatin1(c.what).replace(u' ', u'-'));
        QDir().mkpath(folder + "/elsewhere");
        SingleInstance instance(folder);
        c.make(instance.lockPath(), folder + "/elsewhere");
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::impossible);
        EXPECT_EQ(instance.failure(), "The instance lock cannot be used: " + instance.lockPath() + " is not a regular file (" + c.kind + ")");
        EXPECT_FALSE(instance.isClaimed());
    }
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningInstance)
{
    SingleInstance running(instanceFolder());
    ASSERT_EQ(running.claim(), SingleInstance::Claim::taken);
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
    ASSERT_EQ(running.claim(), SingleInstance::Claim::taken);
    int received = 0;
    QObject::connect(&running, &SingleInstance::messageReceived, [&received] { ++received; });

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray oversized(4, 0);
    qToBigEndian<quint32>(instance_message::maximumBytes + 1, oversized.data());
    QByteArray malformed(4, 0);
    qToBigEndian<quint32>(3, malformed.data());
    malformed += QByteArray("\xff\xff\xff", 3);
    // One path more than a message may carry: refused whole, none of them is opened.
    QStringList paths;
    for (qsizetype i = 0; i <= instance_message::maximumTexts; ++i)
        paths << QStringLiteral("/home/user/theme-%1.zip").arg(i);
    const QByteArray tooMany = instance_message::encode(paths);
    // A list that claims two billion texts in a few bytes.
    QByteArray forged(8, 0);
    qToBigEndian<quint32>(4, forged.data());
    qToBigEndian<quint32>(0x7fffffff, forged.data() + 4);
    LogCapture log;
    for (const Case& c : { Case { "oversized", oversized }, Case { "malformed", malformed }, Case { "too many texts", tooMany },
             Case { "a forged count", forged } }) {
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
    EXPECT_TRUE(log.messages("SingleInstance").join('\n').contains("it holds 257 texts, more than 256"))
        << log.messages("SingleInstance").join('\n').toStdString();

    // As many as a message may carry are taken in.
    paths.removeLast();
    std::atomic<int> answered = -1;
    std::thread later([&] { answered = SingleInstance::forward(instanceFolder(), paths, kDeadlineMs) ? 1 : 0; });
    const bool done = processUntil([&] { return answered != -1; });
    later.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(received, 1);
}

} // namespace
