// The Linux implementations behind the lifecycle services: the XDG autostart entry that
// stands for the login item, and detached processes with their liveness probe.
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace palvo;

namespace {

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = QDir(test::temporaryFolder()).filePath("config/autostart");
        program = QCoreApplication::applicationFilePath(); // an executable that exists
    }

    void writeEntry(const QByteArray& text)
    {
        test::writeFile(QDir(folder).filePath("palvo.desktop"), text);
    }

    QString folder;
    QString program;
};

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt)
{
    XdgAutostartLoginItem item(folder, program);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=" + program.toUtf8() + "\n"));

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(item.unregisterItem(&error)) << "nothing left to remove is success";
}

TEST_F(XdgAutostartLoginItemTest, ADisabledEntryCountsAsNotRegistered)
{
    XdgAutostartLoginItem item(folder, program);
    const QByteArray entries[] = {
        "[Desktop Entry]\nType=Application\nExec=palvo\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nExec=palvo\nX-GNOME-Autostart-enabled=false\n",
    };
    for (const QByteArray& text : entries) {
        writeEntry(text);
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    }
    writeEntry("[Desktop Entry]\nType=Application\nExec=palvo\n[Desktop Action x]\nHidden=true\n");
    EXPECT_EQ(item.status(), LoginItemStatus::enabled) << "only the main group counts";
}

TEST_F(XdgAutostartLoginItemTest, AMissingApplicationIsNotFoundAndCannotBeRegistered)
{
    const QString missing = QDir(test::temporaryFolder()).filePath("gone/Palvo");
    XdgAutostartLoginItem item(folder, missing);
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_EQ(error, "The application was not found at " + missing);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST_F(XdgAutostartLoginItemTest, AnUnwritableFolderIsARefusal)
{
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItem item(folder, program);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XdgAutostartEntry, TheExecLineQuotesAndEscapesTheProgramPath)
{
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        { "/usr/bin/palvo", "Exec=/usr/bin/palvo\n" },
        { "/opt/My Apps/Palvo", "Exec=\"/opt/My Apps/Palvo\"\n" },
        { "/opt/100%/Palvo", "Exec=/opt/100%%/Palvo\n" },
        { "/opt/a$b`c\"d/Palvo", "Exec=\"/opt/a\\\\$b\\\\`c\\\\\"d/Palvo\"\n" },
        { "/opt/back\\slash/Palvo", "Exec=\"/opt/back\\\\\\\\slash/Palvo\"\n" },
        { "/opt/line\nbreak/Palvo", "Exec=\"/opt/line\\nbreak/Palvo\"\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray entry = XdgAutostartLoginItem::desktopEntry(QString::fromUtf8(c.path));
        EXPECT_TRUE(entry.contains(c.exec)) << entry.toStdString();
        EXPECT_EQ(entry.count('\n'), 7) << "one line per key, whatever the path holds";
    }
}

TEST(LinuxProcessLauncher, ProbesOnlyIdentifiersThatNameOneProcess)
{
    LinuxProcessLauncher launcher;
    EXPECT_TRUE(launcher.isProcessAlive(QCoreApplication::applicationPid()));
    EXPECT_TRUE(launcher.isProcessAlive(1)) << "init runs, under whichever user";
    for (qint64 pid : { 0LL, -1LL, 2147483648LL })
        EXPECT_FALSE(launcher.isProcessAlive(pid)) << pid;
    EXPECT_FALSE(launcher.isProcessAlive(std::numeric_limits<qint32>::max())) << "beyond any pid_max";
}

TEST(LinuxProcessLauncher, LaunchingReportsTheProcessOrWhyItDidNotStart)
{
    LinuxProcessLauncher launcher;
    QString error;
    const QString missing = QDir(test::temporaryFolder()).filePath("no-such-program");
    EXPECT_EQ(launcher.launchDetached(missing, { "a" }, &error), std::nullopt);
    EXPECT_TRUE(error.contains(missing));

    const auto pid = launcher.launchDetached("/bin/true", { "a b" }, &error);
    ASSERT_TRUE(pid);
    EXPECT_GT(*pid, 0);
}

} // namespace
