// The installed Palvo started as a user starts it: it finds its themes and its helper
// programs beside itself, and the session's entries (the login item, the palvo: handler)
// start it, not a build folder's Palvo.
#include "foundation/PropertyList.h"
#include "tests/install/InstalledTree.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using namespace palvo;
using namespace palvo::test;

namespace {

class InstalledPalvo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.error.isEmpty()) << tree.error.toStdString();
        home = temporaryFolder();
        environment = palvoEnvironment(home);
    }

    void TearDown() override
    {
        if (palvo.state() != QProcess::NotRunning) {
            palvo.kill();
            palvo.waitForFinished();
        }
        for (qint64 pid : watchdogs())
            ::kill(pid_t(pid), SIGKILL);
    }

    void writePreferences(PlistValue::Dictionary values)
    {
        writeFile(QDir(home).filePath("config/palvo/preferences/verinalt.Palvo.plist"), plist::toXml(PlistValue(std::move(values))));
    }

    PlistValue preference(const QString& key) const
    {
        const auto stored = plist::parse(readFile(QDir(home).filePath("config/palvo/preferences/verinalt.Palvo.plist")));
        return stored ? stored->value(key) : PlistValue();
    }

    void start()
    {
        palvo.setProcessEnvironment(environment);
        palvo.start(tree.path("bin/Palvo"), { QStringLiteral("--no-install-offer") });
        ASSERT_TRUE(palvo.waitForStarted()) << palvo.errorString().toStdString();
    }

    // Asks Palvo to quit as a session's end does; it gives the system Dock back first.
    void quit()
    {
        ::kill(pid_t(palvo.processId()), SIGTERM);
        ASSERT_TRUE(palvo.waitForFinished(60000));
        EXPECT_EQ(palvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(palvo.exitCode(), 0) << palvo.readAllStandardError().toStdString();
    }

    // The installed watchdogs that watch this test's Palvo (its state file lies in the
    // test's data folder).
    QList<qint64> watchdogs() const
    {
        QList<qint64> pids;
        for (qint64 pid : processesRunning(tree.path("bin/PalvoDockWatchdog")))
            if (readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(QDir(home).filePath("data/palvo").toUtf8()))
                pids << pid;
        return pids;
    }
    bool watchdogRuns() const { return !watchdogs().isEmpty(); }

    const InstalledTree& tree = installedTree();
    QString home;
    QProcessEnvironment environment;
    QProcess palvo;
};

TEST_F(InstalledPalvo, StartsOffscreenAndFindsItsThemesAndItsWatchdogBesideItself)
{
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A built-in theme is active: a Palvo that does not find the built-in themes lets go of
    // it at start-up, before it hides the system Dock. Hiding the system Dock starts the
    // watchdog from beside the program.
    writePreferences({ { "palvo.activeThemeID", "palvo.ember" }, { "palvo.hidesSystemDock", true } });
    start();

    EXPECT_TRUE(waitWhileRunning(palvo, [&] { return watchdogRuns(); })) << palvo.readAllStandardError().toStdString();
    quit();

    EXPECT_EQ(preference("palvo.activeThemeID"), PlistValue("palvo.ember"));
    EXPECT_TRUE(waitFor([&] { return !watchdogRuns(); })) << "the watchdog ends once Palvo gave the system Dock back";
}

TEST_F(InstalledPalvo, OnTheUsersDesktopItPointsTheSessionEntriesAtItselfAndStartsItsHelper)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 session with a window manager (tests/platform_x11/x11-session)";
    environment.remove("QT_QPA_PLATFORM");
    // Before: the login item starts the build folder's Palvo, the handler one that is gone.
    const QString autostart = QDir(home).filePath("config/autostart/palvo.desktop");
    const QString handler = QDir(home).filePath("data/applications/verinalt.Palvo-url-handler.desktop");
    writeFile(autostart, "[Desktop Entry]\nType=Application\nName=Palvo\nExec=" PALVO_BUILD_PROGRAM "\n");
    writeFile(handler, "[Desktop Entry]\nType=Application\nName=Palvo\nExec=" + QDir(home).filePath("gone/bin/Palvo").toUtf8() + " %u\n");
    writePreferences({ { "palvo.opensAtLogin", true }, { "palvo.hidesSystemDock", false } });
    start();

    const QString installed = tree.path("bin/Palvo");
    EXPECT_TRUE(waitWhileRunning(palvo, [&] { return programOfEntry(autostart) == installed && programOfEntry(handler) == installed; }))
        << readFile(autostart).toStdString() << readFile(handler).toStdString() << palvo.readAllStandardError().toStdString();
    // With a session bus, the now-playing helper from beside the program follows the
    // desktop's media players.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_TRUE(waitWhileRunning(palvo, [&] { return !processesRunning(tree.path("bin/palvo-now-playing")).isEmpty(); }));
    }
    quit();

    EXPECT_EQ(desktopEntryComplaints(autostart), QString());
    EXPECT_EQ(desktopEntryComplaints(handler), QString());
}

} // namespace
