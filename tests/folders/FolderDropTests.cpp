#include "folders/FolderDrop.h"
#include "foundation/Log.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WithoutPrivileges.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace palvo;
using namespace palvo::test;
using FolderDrop::Outcome;

namespace {

QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(path); }

QString fresh(const QString& name)
{
    const QString path = temporaryFolder() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// A folder on another file system than the test root, when the machine has one we may
// write to (/dev/shm is a tmpfs on most systems).
QString otherFileSystemFolder()
{
    const QString base = QStringLiteral("/dev/shm");
    struct stat a {}, b {};
    if (::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(temporaryFolder()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        return {};
    const QString path = base + QStringLiteral("/palvo-drop-%1").arg(::getpid());
    QDir(path).removeRecursively();
    return QDir().mkpath(path) ? path : QString();
}

// Drops the folder "broken" of `other` (holding a readable file and, at `unreadable`
// inside it, what the copy cannot read) on `to`, across file systems: the copy fails whole,
// leaves no partial folder and no staging copy, says which item it could not read and
// leaves the source as it was.
void expectCopyFailsWhole(const QString& other, const QString& to, const QString& unreadable, mode_t mode = 0755)
{
    QDir(other + "/broken").removeRecursively();
    writeFile(other + "/broken/ok.txt", "ok");
    const QString path = other + "/broken/" + unreadable;
    if (unreadable.endsWith("pipe"))
        makeNamedPipe(path);
    else if (unreadable.endsWith(".txt"))
        writeFile(path, "secret");
    else
        writeFile(path + "/inside.txt", "inside");
    if (mode != 0755) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    const QList<FolderDrop::Result> results = FolderDrop::moveDroppedFiles({ fileURL(other + "/broken") }, fileURL(to));
    ::chmod(QFile::encodeName(path).constData(), 0700);
    ASSERT_EQ(results.size(), 1) << unreadable.toStdString();
    EXPECT_EQ(FolderDrop::outcomeName(results[0].outcome), "failed") << unreadable.toStdString();
    // The item, or what inside it could not be read.
    EXPECT_TRUE(results[0].failure.startsWith(path + ":") || results[0].failure.startsWith(path + " ") || results[0].failure.startsWith(path + "/"))
        << unreadable.toStdString() << ": " << results[0].failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(to + "/broken")) << unreadable.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + "/broken/ok.txt")) << unreadable.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << unreadable.toStdString();
    EXPECT_TRUE(QDir(to).entryList({ ".palvo-drop-*" }, QDir::Hidden | QDir::AllEntries).isEmpty()) << unreadable.toStdString();
}

} // namespace

TEST(FolderDrop, NeverLosesOrReplacesAFile)
{
    struct Case {
        const char* what;
        QString source;          // relative to the case root
        QString destination;     // relative to the case root
        Outcome outcome;
        bool sourceRemains;
        bool arrives;            // the dropped contents are at the target afterwards
    } cases[] = {
        { "a file from another folder moves", "from/a.txt", "to", Outcome::moved, false, true },
        { "a file dropped on its own folder stays", "to/here.txt", "to", Outcome::alreadyThere, true, true },
        { "a name clash moves nothing", "from/clash.txt", "to", Outcome::nameTaken, true, false },
        { "a folder into its own subfolder is refused", "from/tree", "from/tree/inner", Outcome::refusedIntoItself, true, false },
        { "a folder onto itself is refused", "from/tree", "from/tree", Outcome::refusedIntoItself, true, false },
        { "an application is copied, not moved", "from/Tool.app", "to", Outcome::copied, true, true },
        { "a missing file fails", "from/missing.txt", "to", Outcome::failed, false, false },
    };
    for (const Case& c : cases) {
        const QString root = fresh(QStringLiteral("drop-%1").arg(&c - cases));
        writeFile(root + "/from/a.txt", "dropped");
        writeFile(root + "/from/clash.txt", "dropped");
        writeFile(root + "/to/clash.txt", "already there");
        writeFile(root + "/to/here.txt", "dropped");
        writeFile(root + "/from/tree/inner/leaf.txt", "leaf");
        writeFile(root + "/from/Tool.app/Contents/Info.plist", "dropped");

        const QString source = root + "/" + c.source;
        const QString destination = root + "/" + c.destination;
        const QList<FolderDrop::Result> results = FolderDrop::moveDroppedFiles({ fileURL(source) }, fileURL(destination));
        ASSERT_EQ(results.size(), 1) << c.what;
        EXPECT_EQ(FolderDrop::outcomeName(results[0].outcome), FolderDrop::outcomeName(c.outcome)) << c.what;
        EXPECT_EQ(QFileInfo::exists(source), c.sourceRemains) << c.what;
        const QString target = destination + "/" + QFileInfo(source).fileName();
        const QString arrived = QFileInfo(target).isDir() ? target + "/Contents/Info.plist" : target;
        EXPECT_EQ(readFile(arrived) == "dropped", c.arrives) << c.what;
        // The folder's own file of the clashing name is untouched.
        EXPECT_EQ(readFile(root + "/to/clash.txt"), "already there") << c.what;
        EXPECT_EQ(readFile(root + "/from/tree/inner/leaf.txt"), "leaf") << c.what;
        // No staging copy is left behind.
        EXPECT_TRUE(QDir(destination).entryList({ ".palvo-drop-*" }, QDir::Hidden | QDir::AllEntries).isEmpty()) << c.what;
    }
}

TEST(FolderDrop, CopiesAcrossFileSystemsAndLeavesBothPlacesUnchangedWhenTheCopyFails)
{
    const QString other = otherFileSystemFolder();
    if (other.isEmpty())
        GTEST_SKIP() << "no second writable file system";
    const QString to = fresh("cross-to");
    writeFile(other + "/far.txt", "far");
    QDir().mkpath(other + "/far folder/sub");
    writeFile(other + "/far folder/sub/deep.txt", "deep");

    auto results = FolderDrop::moveDroppedFiles({ fileURL(other + "/far.txt"), fileURL(other + "/far folder") }, fileURL(to));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].outcome, Outcome::copied);
    EXPECT_EQ(results[1].outcome, Outcome::copied);
    EXPECT_EQ(readFile(to + "/far.txt"), "far");
    EXPECT_EQ(readFile(to + "/far folder/sub/deep.txt"), "deep");
    EXPECT_TRUE(QFileInfo::exists(other + "/far.txt"));

    // A pipe inside (it would block the copy forever) fails the copy whole; what the user
    // may not read, below, without privileges.
    expectCopyFailsWhole(other, to, "inner/pipe");
    QDir(other).removeRecursively();
}

TEST(FolderDropWithoutPrivileges, ACopyThatCannotReadAnItemFailsWholeAndNamesIt)
{
    PALVO_REQUIRE_PERMISSIONS_BIND();
    const QString other = otherFileSystemFolder();
    if (other.isEmpty())
        GTEST_SKIP() << "no second writable file system";
    const QString to = fresh("cross-to");
    // Neither may pass for an empty item: the copy would lose what it could not read.
    const struct {
        const char* unreadable;
        mode_t mode;
    } cases[] = { { "secret.txt", 0 }, { "closed", 0 }, { "no search", 0644 } };
    for (const auto& c : cases)
        expectCopyFailsWhole(other, to, c.unreadable, c.mode);
    QDir(other).removeRecursively();
}

// A copy the disk stops taking midway (a full disk; here a limit on the size of any file
// the test may write, which ends writes in the same way) fails whole and says which file
// and why, rather than "Unknown error".
TEST(FolderDrop, ACopyTheDiskStopsTakingSaysWhatFailed)
{
    const QString root = fresh("full-disk");
    // An application is always copied, so no second file system is needed.
    writeFile(root + "/from/Big.app/Contents/payload.bin", QByteArray(3 << 20, 'p'));
    QDir().mkpath(root + "/to");

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = (3 << 20) / 2; // halfway through a block of the copy
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const QList<FolderDrop::Result> results = FolderDrop::moveDroppedFiles({ fileURL(root + "/from/Big.app") }, fileURL(root + "/to"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(FolderDrop::outcomeName(results[0].outcome), "failed");
    const QString failure = results[0].failure;
    EXPECT_EQ(failure.toStdString(), (root + "/to/Big.app/Contents/payload.bin: " + QString::fromLocal8Bit(std::strerror(EFBIG))).toStdString());
    EXPECT_FALSE(QFileInfo::exists(root + "/to/Big.app")) << "no partial copy";
    EXPECT_TRUE(QDir(root + "/to").entryList({ ".palvo-drop-*" }, QDir::Hidden | QDir::AllEntries).isEmpty());
    EXPECT_EQ(QFileInfo(root + "/from/Big.app/Contents/payload.bin").size(), 3 << 20) << "the original is whole";
}

TEST(FolderDrop, InTheBackgroundTheWorkWaitsForTheDropQueueAndTheResultsComeBackLogged)
{
    const QString other = otherFileSystemFolder();
    if (other.isEmpty())
        GTEST_SKIP() << "no second writable file system";
    const QString to = fresh("background-to");
    writeFile(other + "/far.txt", "far");
    makeNamedPipe(other + "/pipe");
    LogCapture log;
    std::optional<QList<FolderDrop::Result>> results;

    FolderDrop::moveDroppedFilesInBackground({ fileURL(other + "/far.txt"), fileURL(other + "/pipe") }, fileURL(to),
        [&](QList<FolderDrop::Result> r) { results = std::move(r); });
    EXPECT_FALSE(QFileInfo::exists(to + "/far.txt")) << "nothing is copied on the caller's turn";
    EXPECT_FALSE(results);

    runUntilIdle();
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2);
    EXPECT_EQ((*results)[0].outcome, Outcome::copied);
    EXPECT_EQ(readFile(to + "/far.txt"), "far");
    EXPECT_EQ((*results)[1].outcome, Outcome::failed);
    EXPECT_FALSE(QFileInfo::exists(to + "/pipe"));
    const QStringList lines = log.messages("FolderDrop");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(other + "/pipe where it was: failed")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("not a regular file")) << lines[0].toStdString();
    QDir(other).removeRecursively();
}
