// The Palvo program started twice in one session, as a user would.
#include "app/SingleInstance.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/resource.h>

using namespace palvo;

namespace {

// Generous: the first start brings the whole dock up on a loaded machine.
constexpr int kProcessDeadlineMs = 60000;

class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = test::temporaryFolder();
        const QString runtime = QDir(root).filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(root).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(root).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(root).filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        instanceFolder = QDir(runtime).filePath(QStringLiteral("palvo"));
    }

    void TearDown() override
    {
        for (QProcess* process : { &second, &first }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void start(QProcess& process, const QStringList& arguments = {})
    {
        process.setProcessEnvironment(environment);
        // Started from the build folder, as a developer runs it: never asked to install.
        process.start(QStringLiteral(PALVO_PROGRAM), QStringList { QStringLiteral("--no-install-offer") } + arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    }

    // Waits until the first start answers on its socket, once it holds the session.
    bool firstAnswers()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kProcessDeadlineMs && first.state() == QProcess::Running) {
            if (SingleInstance::forward(instanceFolder, {}, 500))
                return true;
            first.waitForFinished(100); // notices a first start that ended
        }
        return false;
    }

    QString root;
    QString instanceFolder;
    QProcessEnvironment environment;
    QProcess first;
    QProcess second;
};

TEST_F(TwoStarts, TheSecondSaysSoAndEndsWhileTheFirstRunsOn)
{
    start(first);
    ASSERT_TRUE(firstAnswers()) << first.readAllStandardError().toStdString();

    start(second);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("already running")) << "it says so on stderr";

    EXPECT_EQ(first.state(), QProcess::Running) << "the first is left as it is";
    EXPECT_TRUE(SingleInstance::forward(instanceFolder, {}, kProcessDeadlineMs)) << "and still holds the session";

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(TwoStarts, ACommandGivenToTheSecondIsCarriedOutByTheFirst)
{
    start(first);
    ASSERT_TRUE(firstAnswers()) << first.readAllStandardError().toStdString();

    start(second, { QStringLiteral("palvo://DOCK/HIDE") });
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("already running")) << "it handed the command over";

    // The first writes its settings when it ends: autohide is on.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(kProcessDeadlineMs));
    QFile preferences(QDir(root).filePath(QStringLiteral("config/palvo/preferences/verinalt.Palvo.plist")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const QByteArray text = preferences.readAll();
    const qsizetype key = text.indexOf("<key>palvo.autohidesWindow</key>");
    ASSERT_GE(key, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(key).simplified().startsWith("<key>palvo.autohidesWindow</key> <true/>")) << text.mid(key, 80).toStdString();
}

// More than a message may carry is refused whole by the running one; the later start
// says so itself, with the limit, and hands nothing over (it used to say only that the
// running Palvo did not take the request).
TEST_F(TwoStarts, ALaterStartAskingForTooMuchSaysTheLimitAndSendsNothing)
{
    start(first);
    ASSERT_TRUE(firstAnswers()) << first.readAllStandardError().toStdString();

    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QStringLiteral("palvo://dock/hide?n=%1").arg(i);
    start(second, many);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitCode(), 64);
    const QByteArray said = second.readAllStandardError();
    EXPECT_TRUE(said.contains("The running Palvo takes at most 256 files or commands at once, and this start names 10000; nothing was handed over."))
        << said.toStdString();
    EXPECT_FALSE(said.contains("did not take the request")) << said.toStdString();
    EXPECT_FALSE(first.readAllStandardError().contains("Refused a message")) << "nothing reached the running one";
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A demo run keeps its settings apart: what it changes lands in its own folder below the
// data home, and the user's own preferences stay as they were, byte for byte.
TEST_F(TwoStarts, ADemoRunLeavesTheUsersSettingsAlone)
{
    const QString own = QDir(root).filePath(QStringLiteral("config/palvo/preferences/verinalt.Palvo.plist"));
    QDir().mkpath(QFileInfo(own).path());
    const QByteArray ownText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "<key>palvo.autohidesWindow</key><false/>\n<key>palvo.initialOnboardingCompleted</key><true/>\n</dict>\n</plist>\n";
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ownText);
    }
    start(first, { QStringLiteral("--demo") });
    ASSERT_TRUE(firstAnswers()) << first.readAllStandardError().toStdString();
    start(second, { QStringLiteral("palvo://DOCK/HIDE") });
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(kProcessDeadlineMs));

    QFile demo(QDir(root).filePath(QStringLiteral("data/palvo/demo/config/palvo/preferences/verinalt.Palvo.plist")));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << "the demo's own preferences";
    const QByteArray text = demo.readAll();
    const qsizetype key = text.indexOf("<key>palvo.autohidesWindow</key>");
    ASSERT_GE(key, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(key).simplified().startsWith("<key>palvo.autohidesWindow</key> <true/>")) << text.mid(key, 80).toStdString();
    QFile users(own);
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(users.readAll(), ownText);
}

TEST_F(TwoStarts, AHeldLockWithoutAnAnsweringPalvoIsNoRunningPalvo)
{
    // The lock taken (here by a folder in its place, which no process can take over) but
    // nobody listening on the socket: whatever holds it, it is no Palvo that answers.
    ASSERT_TRUE(QDir().mkpath(QDir(instanceFolder).filePath(QStringLiteral("instance.lock"))));
    start(second);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_NE(second.exitCode(), 0);
    const QByteArray said = second.readAllStandardError();
    EXPECT_FALSE(said.contains("already running")) << said.toStdString();
    EXPECT_TRUE(said.contains("is held, but no Palvo answers")) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir(instanceFolder).filePath(QStringLiteral("instance.lock")).toUtf8())) << said.toStdString();
}

TEST_F(TwoStarts, AnInstanceLockThatIsAPipeEndsTheStartAtOnceWithWhatItIs)
{
    // A pipe's open waits for a writer, and a start held there would never end.
    QDir().mkpath(instanceFolder);
    const QString lock = test::makeNamedPipe(QDir(instanceFolder).filePath(QStringLiteral("instance.lock")));
    start(second);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 73);
    const QByteArray said = second.readAllStandardError();
    EXPECT_TRUE(said.contains("The instance lock cannot be used: " + lock.toUtf8() + " is not a regular file (a named pipe); this start ends."))
        << said.toStdString();
}

TEST_F(TwoStarts, ALockThatCannotBeWrittenEndsTheStartWithItsPathAndTheError)
{
    // As on a full disk: the program may not grow any file, so its lock cannot be written.
    second.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none {};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    start(second);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.exitCode(), 0);
    const QByteArray said = second.readAllStandardError();
    EXPECT_FALSE(said.contains("already running")) << said.toStdString();
    EXPECT_TRUE(said.contains("The instance lock " + QDir(instanceFolder).filePath(QStringLiteral("instance.lock")).toUtf8() + " cannot be created: "
        + QByteArray(std::strerror(EFBIG))))
        << said.toStdString();
}

} // namespace
