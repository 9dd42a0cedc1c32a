// The Linux implementations behind the lifecycle services: the XDG autostart entry that
// stands for the login item, and detached processes with their liveness probe.
#include "app/services/LaunchAtLoginService.h"
#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/SessionProgram.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>

using namespace palvo;

namespace {

// The tests build their own XdgAutostartLoginItem from these two values, so a test can swap in
// another program. SetUp writes nothing to disk, so a test starts without an entry.
class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // filePath joins strings and creates nothing; the autostart folder comes into being when a
        // test or registerItem makes it.
        folder = QDir(test::temporaryFolder()).filePath("config/autostart");
        program = QCoreApplication::applicationFilePath(); // an executable that exists
    }

    void writeEntry(const QByteArray& text)
    {
        // The file name has to equal the one in the item's entryPath(), otherwise status() would
        // look past the text written here.
        test::writeFile(QDir(folder).filePath("palvo.desktop"), text);
    }

    QString folder;
    QString program;
};

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt)
{
    XdgAutostartLoginItem item(folder, SessionProgram { program });
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The line breaks on both sides pin the whole line, so an argument or quote added to the path
    // would fail. The plain path matches as long as the test program lies where nothing needs
    // quoting, which a space in its folder would change.
    EXPECT_TRUE(text.contains("\nExec=" + program.toUtf8() + "\n"));

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(item.unregisterItem(&error)) << "nothing left to remove is success";
}

TEST_F(XdgAutostartLoginItemTest, ADisabledEntryCountsAsNotRegistered)
{
    XdgAutostartLoginItem item(folder, SessionProgram { program });
    const QByteArray exec = "Exec=" + program.toUtf8() + "\n";
    // Both texts carry a valid Exec line for an existing program, so the last key alone can turn
    // the status to notRegistered.
    const QByteArray entries[] = {
        "[Desktop Entry]\nType=Application\n" + exec + "Hidden=true\n",
        "[Desktop Entry]\nType=Application\n" + exec + "X-GNOME-Autostart-enabled=false\n",
    };
    for (const QByteArray& text : entries) {
        writeEntry(text);
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    }
    // Hidden follows a second group header here and so belongs to that group. A reader that
    // searched the whole text for Hidden=true would wrongly report notRegistered.
    writeEntry("[Desktop Entry]\nType=Application\n" + exec + "[Desktop Action x]\nHidden=true\n");
    EXPECT_EQ(item.status(), LoginItemStatus::enabled) << "only the main group counts";
}

// The autostart folder is the user's: what lies there under the entry's name may be a
// pipe (whose open would wait for good) or a device. It is no entry of Palvo's, is never
// opened, and registering puts a real entry in its place.
TEST_F(XdgAutostartLoginItemTest, AnEntryThatIsNoFileIsNotRegisteredAndIsReplacedByRegistering)
{
    for (const char* what : { "a pipe", "a link to a device" }) {
        SCOPED_TRACE(what);
        LogCapture logs;
        XdgAutostartLoginItem item(folder, SessionProgram { program });
        // Neither a pipe nor a link can be made in a folder that does not exist, and registerItem
        // has not run yet to create it.
        QDir().mkpath(folder);
        // The second round finds the regular entry that the first round registered, and
        // QFile::link does not replace an existing file.
        QFile::remove(item.entryPath());
        // The view compares the characters; comparing two char pointers with == would compare
        // addresses.
        if (QByteArrayView(what) == "a pipe")
            test::makeNamedPipe(item.entryPath());
        else
            QFile::link(test::endlessDevice(QDir(test::temporaryFolder()).filePath("devices")), item.entryPath());
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        // front() on an empty list is undefined, so the test has to stop here when nothing was
        // logged.
        ASSERT_FALSE(logs.messages("LoginItem").isEmpty());
        EXPECT_TRUE(logs.messages("LoginItem").front().contains(item.entryPath() + " is not a regular file"));
        QString error;
        ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);
        // isFile follows links, so a link to a regular file would pass it. The second check shows
        // that the link itself was replaced and not written through.
        EXPECT_TRUE(QFileInfo(item.entryPath()).isFile() && !QFileInfo(item.entryPath()).isSymLink());
    }
}

TEST_F(XdgAutostartLoginItemTest, AMissingApplicationIsNotFoundAndCannotBeRegistered)
{
    // This path is never created, which is what makes the status notFound and the registration
    // fail.
    const QString missing = QDir(test::temporaryFolder()).filePath("gone/Palvo");
    XdgAutostartLoginItem item(folder, SessionProgram { missing });
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_EQ(error, "The application was not found at " + missing);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST_F(XdgAutostartLoginItemTest, AnUnwritableFolderIsARefusal)
{
    // Creating the parent alone leaves the name of the autostart folder free for the blocking
    // file. A file in the way stops folder creation for root too, which removed write permission
    // would not.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItem item(folder, SessionProgram { program });
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XdgAutostartEntry, TheExecLineQuotesAndEscapesTheProgramPath)
{
    // Two layers of escaping add up. Quoting puts a backslash before $, a backtick, a double quote
    // and a backslash, then the string rules of desktop files double those backslashes: one $ gets
    // two in front, and one backslash in the path becomes four. A line break is written as
    // backslash and n, and % is doubled because a single one starts a field code.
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
        // A raw line break from the path would raise the count to 8 and could smuggle in a line of
        // its own.
        EXPECT_EQ(entry.count('\n'), 7) << "one line per key, whatever the path holds";
    }
}

// The entry starts: nothing (no file), this Palvo, another Palvo that exists, or one that is gone.
enum class Starts { nothing, self, other, gone };

// A case gives the entry found at the start, the status it must have for this program, and the
// program the entry must start after setEnabled(true).
struct EntryProgramCase {
    const char* name;
    bool installed;
    Starts before;
    LoginItemStatus status;
    Starts after; // once launch at login is turned on
};

class LoginItemProgram : public ::testing::TestWithParam<EntryProgramCase> {
protected:
    // Writes a small script with the owner's execute bit, so the path names a program that exists
    // and could be started. The tests never run it.
    static QString program(const QString& path)
    {
        test::writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
};

TEST_P(LoginItemProgram, AnInstalledPalvoClaimsTheEntryAndAGoneProgramIsReplaced)
{
    const EntryProgramCase& c = GetParam();
    const QString root = test::temporaryFolder();
    const QString self = program(QDir(root).filePath("self/bin/Palvo"));
    // Indexed by the number of a Starts value, so the order must stay nothing, self, other, gone.
    // The last path is built but no file is written there.
    const QString paths[] = { QString(), self, program(QDir(root).filePath("other/bin/Palvo")), QDir(root).filePath("gone/bin/Palvo") };
    const QString folder = QDir(root).filePath("config/autostart");
    if (c.before != Starts::nothing)
        test::writeFile(QDir(folder).filePath("palvo.desktop"), XdgAutostartLoginItem::desktopEntry(paths[int(c.before)]));
    auto item = std::make_shared<XdgAutostartLoginItem>(folder, SessionProgram { self, c.installed });
    // The item is installed before the service is asked for, so setEnabled acts on this item and
    // its temporary folder.
    Platform::install<LoginItem>(item);

    EXPECT_EQ(item->status(), c.status);
    EXPECT_TRUE(LaunchAtLoginService::shared().setEnabled(true));

    EXPECT_EQ(item->status(), LoginItemStatus::enabled);
    const QByteArray entry = test::readFile(item->entryPath());
    // The path is read back through the parser, so quoting does not matter to the comparison. A
    // missing Exec becomes an empty string, and the check then fails with the entry's text.
    EXPECT_EQ(programOfDesktopEntryExec(desktopEntryValue(entry, "Exec").value_or(QString())), paths[int(c.after)]) << entry.toStdString();
}

// The installed flag decides what an entry for another existing program means. An installed Palvo
// sees notFound and rewrites the entry to itself, while one from a build folder sees enabled and
// leaves it. An entry whose program is gone is notFound and is replaced in both cases.
INSTANTIATE_TEST_SUITE_P(Cases, LoginItemProgram,
    ::testing::Values(EntryProgramCase { "InstalledWithoutEntry", true, Starts::nothing, LoginItemStatus::notRegistered, Starts::self },
        EntryProgramCase { "InstalledOverABuildFolder", true, Starts::other, LoginItemStatus::notFound, Starts::self },
        EntryProgramCase { "InstalledOverAGoneProgram", true, Starts::gone, LoginItemStatus::notFound, Starts::self },
        EntryProgramCase { "InstalledAlreadyItsOwn", true, Starts::self, LoginItemStatus::enabled, Starts::self },
        EntryProgramCase { "BuildFolderLeavesAnInstalledCopy", false, Starts::other, LoginItemStatus::enabled, Starts::other },
        EntryProgramCase { "BuildFolderOverAGoneProgram", false, Starts::gone, LoginItemStatus::notFound, Starts::self },
        EntryProgramCase { "BuildFolderWithoutEntry", false, Starts::nothing, LoginItemStatus::notRegistered, Starts::self }),
    [](const auto& info) { return std::string(info.param.name); });

// The entry's program does not exist, which the table above reports as notFound. Turning the
// setting off must therefore delete the file without first requiring the status enabled.
TEST(LoginItemProgram, TurningItOffRemovesAnEntryThatStartsAnotherPalvo)
{
    const QString root = test::temporaryFolder();
    const QString folder = QDir(root).filePath("config/autostart");
    test::writeFile(QDir(folder).filePath("palvo.desktop"), XdgAutostartLoginItem::desktopEntry(QDir(root).filePath("gone/bin/Palvo")));
    auto item = std::make_shared<XdgAutostartLoginItem>(folder, SessionProgram { QCoreApplication::applicationFilePath(), true });
    Platform::install<LoginItem>(item);
    EXPECT_TRUE(LaunchAtLoginService::shared().setEnabled(false));
    EXPECT_FALSE(QFile::exists(item->entryPath()));
}

TEST(DesktopEntryExec, TheProgramReadsBackFromTheExecValue)
{
    const char* paths[] = { "/usr/bin/palvo", "/opt/My Apps/Palvo", "/opt/100%/Palvo", "/opt/a$b`c\"d/Palvo", "/opt/back\\slash/Palvo",
        "/opt/line\nbreak/Palvo", "/opt/x=y/Palvo" };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The field code follows the program in the Exec value, so reading back has to stop before
        // %u and still turn a doubled %% inside the path into one %.
        for (const char* fieldCode : { "", "%u" })
            EXPECT_EQ(programOfDesktopEntryExec(desktopEntryExecValue(QString::fromUtf8(path), QString::fromLatin1(fieldCode))), QString::fromUtf8(path));
    }
    EXPECT_EQ(programOfDesktopEntryExec("sh -c true"), QStandardPaths::findExecutable("sh")) << "a bare name is looked up in PATH";
    EXPECT_EQ(programOfDesktopEntryExec("no-such-palvo-program %u"), QString());
    // A quote that never closes gives no program at all, not the text up to the end.
    EXPECT_EQ(programOfDesktopEntryExec("\"/opt/unclosed"), QString());
}

TEST(SessionProgram, ABuildFolderIsTheOneBesideItsCMakeCache)
{
    const QString root = test::temporaryFolder();
    const QString built = test::writeFile(QDir(root).filePath("build/bin/Palvo"));
    // The cache lies one level above bin, in the folder expected as the result. The prefix tree is
    // its sibling, so this cache must not make the installed program look built.
    test::writeFile(QDir(root).filePath("build/CMakeCache.txt"));
    const QString installed = test::writeFile(QDir(root).filePath("prefix/bin/Palvo"));
    EXPECT_EQ(buildFolderOfProgram(built), QDir(root).filePath("build"));
    EXPECT_EQ(buildFolderOfProgram(installed), QString());
}

TEST(LinuxProcessLauncher, ProbesOnlyIdentifiersThatNameOneProcess)
{
    LinuxProcessLauncher launcher;
    EXPECT_TRUE(launcher.isProcessAlive(QCoreApplication::applicationPid()));
    // An ordinary user may not signal process 1, so a refused probe must not be taken for a
    // missing process.
    EXPECT_TRUE(launcher.isProcessAlive(1)) << "init runs, under whichever user";
    // For kill, 0 means the caller's process group and -1 all processes it may signal, so both
    // would seem alive. 2147483648 is one more than a 32-bit identifier holds and would turn
    // negative if cut to 32 bits.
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

    // This program ignores its argument and ends at once. The test therefore looks at the returned
    // identifier and does not ask whether the process is still alive.
    const auto pid = launcher.launchDetached("/bin/true", { "a b" }, &error);
    ASSERT_TRUE(pid);
    EXPECT_GT(*pid, 0);
}

} // namespace
