/*
 * Checks that writeFileAtomically replaces a file's content without disturbing what surrounds it.
 * Each test sets up real files and links in a temporary folder, writes through the function, then
 * looks at the content, the links, the mode and the folder's entries. Links are followed to the
 * file at their end, and a chain that has no end is refused with an error. Listing the folders
 * afterwards shows whether a temporary file was left behind.
 */
#include "foundation/AtomicFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace palvo;
using palvo::test::readFile;
using palvo::test::writeFile;

namespace {

// Gives the permission bits with setuid, setgid and sticky, without the file type. stat follows
// links, so for a link this is the mode of its target. A failed stat gives 0, which matches none
// of the modes tested here.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Every name in `folder`, so that a temporary file left behind shows.
QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); }

} // namespace

// A dotfiles setup keeps the preferences in its own folder and links them into place:
// a write goes to the linked file in that folder, and the link stays a link.
TEST(AtomicFile, WritesThroughSymbolicLinksAndTheLinkStays)
{
    struct Case {
        const char* name;
        QString linkTarget; // what the link at the written path holds, relative to the dotfiles folder unless absolute
        bool absolute;
        bool viaSecondLink; // the path links to a link, which links to the file
        bool fileExists;
    };
    const Case cases[] = {
        { "absolute link", QStringLiteral("prefs.plist"), true, false, true },
        { "relative link", QStringLiteral("prefs.plist"), false, false, true },
        { "link to a link", QStringLiteral("prefs.plist"), true, true, true },
        { "link to a file not written yet", QStringLiteral("prefs.plist"), false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is named after the case, as in "link-to-a-link", so no case finds the files
        // or links of another.
        const QString root = QDir(test::temporaryFolder()).filePath(QString::fromLatin1(c.name).replace(u' ', u'-'));
        const QString dotfiles = root + QStringLiteral("/dotfiles");
        const QString config = root + QStringLiteral("/config");
        QDir().mkpath(dotfiles);
        QDir().mkpath(config);
        const QString file = dotfiles + u'/' + c.linkTarget;
        // Without this file the link dangles, and the write has to create the file at the link's
        // target.
        if (c.fileExists)
            writeFile(file, "old");
        const QString path = config + QStringLiteral("/verinalt.Palvo.plist");
        // A relative target is resolved from the folder that holds the link, here config, hence
        // the step up before dotfiles.
        const QString target = c.absolute ? file : QStringLiteral("../dotfiles/") + c.linkTarget;
        if (c.viaSecondLink) {
            ASSERT_TRUE(QFile::link(target, dotfiles + QStringLiteral("/middle.plist")));
            ASSERT_TRUE(QFile::link(dotfiles + QStringLiteral("/middle.plist"), path));
        } else {
            // symlink stores the target text just as given and does not require it to exist.
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        }

        QString error;
        ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error.toStdString();

        EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link is still a link";
        EXPECT_EQ(readFile(file), "new") << "the linked file holds what was written";
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(entries(config), QStringList { QStringLiteral("verinalt.Palvo.plist") }) << "nothing left beside the link";
        // This folder rightly holds prefs.plist and in one case middle.plist, so the check looks
        // for the temporary name instead of comparing the whole list.
        EXPECT_EQ(entries(dotfiles).filter(QStringLiteral(".tmp-")), QStringList()) << "nor beside the file";
    }
}

TEST(AtomicFile, TheReplacedFileKeepsItsMode)
{
    const QString folder = test::temporaryFolder();
    for (const mode_t mode : { mode_t(0600), mode_t(0640) }) {
        SCOPED_TRACE(mode);
        // Base 8 puts the mode into the name as it is usually written: mode-600.plist and
        // mode-640.plist.
        const QString path = QDir(folder).filePath(QStringLiteral("mode-%1.plist").arg(mode, 0, 8));
        writeFile(path, "old");
        // The mode is set by chmod because the umask would shape one given at creation.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);

        ASSERT_TRUE(writeFileAtomically(path, "new"));

        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(modeOf(path), mode);
    }
}

TEST(AtomicFile, ALoopOfLinksIsNotWrittenOver)
{
    const QString folder = test::temporaryFolder();
    const QString a = QDir(folder).filePath(QStringLiteral("a.plist"));
    const QString b = QDir(folder).filePath(QStringLiteral("b.plist"));
    // The second argument is the link's own name: a points to b and b back to a, so following them
    // never reaches a file.
    ASSERT_TRUE(QFile::link(b, a));
    ASSERT_TRUE(QFile::link(a, b));

    QString error;
    EXPECT_FALSE(writeFileAtomically(a, "new", &error));
    EXPECT_EQ(error, QStringLiteral("too many levels of symbolic links"));
    EXPECT_TRUE(QFileInfo(a).isSymLink());
    EXPECT_TRUE(QFileInfo(b).isSymLink());
    // Just the two links remain, with no temporary file beside them.
    EXPECT_EQ(entries(folder).size(), 2);
}
