/*
 * Exercises theme packages end to end: zip archives are built, imported into the user themes
 * folder and exported again from the active theme and the preferences. Two builders supply the
 * input, makeZip through libarchive for ordinary archives and makeRawZip for entries with unusual
 * file types. The ThemePackages fixture points TMPDIR at a private folder, so a test can check
 * that an import or export left nothing there. The theme manager and the preferences are shared
 * singletons, so files written directly into a themes folder are followed by reloadThemes() before
 * the manager is expected to know them. Failures are checked by kind and text as well as by what
 * remains on disk.
 */
#include "platform/linux/ZipArchive.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/TestFiles.h"
#include "themes/ThemeExport.h"
#include "themes/ThemeImport.h"
#include "themes/ThemeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace palvo {
namespace {

using test::activateTheme;
using test::readFile;
using test::temporaryPath;
using test::writeFile;

// One entry of a hand-made zip archive.
struct Entry {
    QString path;
    QByteArray content;
    unsigned type = AE_IFREG;
    QString linkTarget;   // symbolic link
    QString hardLinkTo;   // hard link
    // Zero means that `content` is used. A count lets an entry of many megabytes be described
    // without holding it in memory.
    qint64 repeatZeros = 0; // that many zero bytes instead of `content`
};

Entry file(const QString& path, const QByteArray& content)
{
    Entry e;
    e.path = path;
    e.content = content;
    return e;
}
Entry folder(const QString& path)
{
    Entry e;
    e.path = path;
    e.type = AE_IFDIR;
    return e;
}
// The target is only text inside the archive. No link is made on disk here, so what an import does
// with it is entirely the import's doing.
Entry symlink(const QString& path, const QString& target)
{
    Entry e;
    e.path = path;
    e.type = AE_IFLNK;
    e.linkTarget = target;
    return e;
}
Entry zeros(const QString& path, qint64 count)
{
    Entry e;
    e.path = path;
    e.repeatZeros = count;
    return e;
}

// Returns the path it was given, so a call can stand directly as the argument of importTheme. An
// archive already at that path is overwritten, which lets the table tests reuse one file name for
// their rows.
QString makeZip(const QString& path, const std::vector<Entry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    EXPECT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (!e.linkTarget.isEmpty())
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
        if (!e.hardLinkTo.isEmpty())
            archive_entry_set_hardlink(entry, e.hardLinkTo.toUtf8().constData());
        if (e.type == AE_IFCHR)
            archive_entry_set_rdev(entry, makedev(1, 3));
        // Only a regular file that is no hard link has data; folders and links are declared with
        // size 0. For example, file("a", "png") gives 3 and zeros("z", 65 * 1024 * 1024) gives
        // 68157440. The size must be in the header before the data is written.
        const qint64 size = e.type == AE_IFREG && e.hardLinkTo.isEmpty() ? (e.repeatZeros ? e.repeatZeros : e.content.size()) : 0;
        archive_entry_set_size(entry, size);
        archive_write_header(a, entry);
        if (e.repeatZeros) {
            // One block of 1 MiB is written again and again, and the last write is cut to what is
            // left. 65 MiB takes 65 full writes; 1.5 MiB would take one full and one half write.
            const QByteArray zeros(1024 * 1024, '\0');
            for (qint64 left = e.repeatZeros; left > 0; left -= zeros.size())
                archive_write_data(a, zeros.constData(), std::min<qint64>(left, zeros.size()));
        } else if (size > 0) {
            archive_write_data(a, e.content.constData(), e.content.size());
        }
        archive_entry_free(entry);
    }
    // Closing writes the zip's directory at the end of the file, so the archive can be read only
    // after this.
    archive_write_close(a);
    archive_write_free(a);
    return path;
}

// A zip archive written byte by byte (stored, no compression), so that an entry can
// carry any Unix file type in its attributes, as a hand-made archive can.
QString makeRawZip(const QString& path, const std::vector<std::pair<QString, unsigned>>& entries)
{
    // Zip numbers are stored low byte first whatever the machine's own order is: 0x0102 becomes
    // the bytes 02 01. le32 writes its low half first for the same reason.
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) { le16(b, quint16(v & 0xffff)); le16(b, quint16(v >> 16)); };
    // The two parts grow side by side because each directory record must hold the position of its
    // entry's local header. They are joined only at the end.
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, mode] : entries) {
        const QByteArray n = name.toUtf8();
        // Taken before anything of this entry is appended, so it points at the start of its local
        // header. The first entry is at 0; after "evil/", with 30 header bytes and 5 name bytes,
        // the second is at 35.
        const quint32 offset = quint32(body.size());
        le32(body, 0x04034b50);
        le16(body, 10); le16(body, 0); le16(body, 0); le16(body, 0); le16(body, 0);
        // Checksum and both sizes are zero, which is correct for an entry without content, so the
        // reader has no reason to reject the archive before it looks at the file type.
        le32(body, 0); le32(body, 0); le32(body, 0);
        le16(body, quint16(n.size())); le16(body, 0);
        body.append(n);
        le32(directory, 0x02014b50);
        le16(directory, 0x0300 | 20); // made on Unix: the high attribute bytes are the mode
        le16(directory, 10); le16(directory, 0); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le32(directory, 0); le32(directory, 0); le32(directory, 0);
        le16(directory, quint16(n.size())); le16(directory, 0); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        // The Unix mode sits in the upper 16 bits. A character device with 0644 has the mode
        // 0x21A4 and is stored as 0x21A40000.
        le32(directory, quint32(mode) << 16);
        le32(directory, offset);
        directory.append(n);
    }
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0); le16(end, 0);
    le16(end, quint16(entries.size())); le16(end, quint16(entries.size()));
    // The size of the body is also the position of the directory, because the body comes first in
    // the file. The order of the three parts in the write below must therefore stay as it is.
    le32(end, quint32(directory.size())); le32(end, quint32(body.size()));
    le16(end, 0);
    return writeFile(path, body + directory + end);
}

// Both values are put into the JSON unescaped, so callers must not pass quotes or backslashes. The
// manifest names assets/bg.png whether or not an archive contains it; several tests import without
// the image, as a missing asset does not fail an import.
QByteArray manifestJson(const QString& id, const QString& name = QStringLiteral("Name"))
{
    return QStringLiteral(R"({"schemaVersion":1,"id":"%1","name":"%2","appearance":{"window":{"backgroundImage":"assets/bg.png"}}})")
        .arg(id, name)
        .toUtf8();
}

// Every test's temporary folder (where the work folders go) is a folder of its own, so
// that what an import leaves there can be seen.
class ThemePackages : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTemp_ = qgetenv("TMPDIR");
        tempFolder_ = temporaryPath("tmp");
        QDir().mkpath(tempFolder_);
        qputenv("TMPDIR", QFile::encodeName(tempFolder_));
        // The packages lie outside the temporary folder, so a test's own archives do not show up
        // in leftInTemp().
        packages_ = temporaryPath("packages");
        QDir().mkpath(packages_);
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Testing for null restores both states exactly.
        if (savedTemp_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp_);
    }
    // Hidden and System are included so that dot files, pipes, sockets and broken links count as
    // leftovers too, not just ordinary files and folders.
    QStringList leftInTemp() const
    {
        return QDir(tempFolder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString package(const QString& name) const { return QDir(packages_).filePath(name); }
    QString userTheme(const QString& relative) const { return QDir(ThemeManager::userThemesDirectory()).filePath(relative); }

    QByteArray savedTemp_;
    QString tempFolder_;
    QString packages_;
};

TEST_F(ThemePackages, AFolderOrATopLevelManifestImports)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
    };
    // The folder's name in the archive has no say in the result: "any-name" is still installed as
    // "ocean", the id in its manifest. The last row shows that a hidden file at the top does not
    // count as a second top-level item.
    const Case cases[] = {
        { "one folder", { folder("ocean/"), file("ocean/theme.json", manifestJson("ocean")), file("ocean/assets/bg.png", "png") } },
        { "folder entries left out", { file("any-name/theme.json", manifestJson("ocean")), file("any-name/assets/bg.png", "png") } },
        { "manifest at the top", { file("theme.json", manifestJson("ocean")), file("assets/bg.png", "png") } },
        { "hidden entry beside the folder", { file(".DS_Store", "x"), file("ocean/theme.json", manifestJson("ocean")), file("ocean/assets/bg.png", "png") } },
    };
    auto& manager = ThemeManager::shared();
    for (const auto& c : cases) {
        // Emptied before each row, so that a row cannot pass on files installed by the one before.
        QDir(ThemeManager::userThemesDirectory()).removeRecursively();
        const ThemeManifest manifest = importTheme(manager, makeZip(package("p.palvotheme"), c.entries));
        EXPECT_EQ(manifest.id, QStringLiteral("ocean")) << c.name;
        EXPECT_EQ(readFile(userTheme("ocean/assets/bg.png")), QByteArray("png")) << c.name;
        // Asserted, because at() in the next check throws when the id is not there.
        ASSERT_TRUE(manager.installedThemes().contains("ocean")) << c.name;
        EXPECT_EQ(manager.installedThemes().at("ocean").folderPath(), userTheme("ocean")) << c.name;
        EXPECT_EQ(manager.activeThemeID(), std::nullopt) << c.name << ": an import does not activate";
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.name;
    }
}

TEST_F(ThemePackages, EachFailureHasItsTextAndLeavesNothingBehind)
{
    // These two lengths lie on either side of the limit: 128 characters are accepted at the end of
    // the test, 129 are refused in the table.
    const QString id128(128, QLatin1Char('a'));
    const QString id129(129, QLatin1Char('a'));
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        ThemeImportError::Kind kind;
        QString description; // exact, or the start of it when ending in "*"
    };
    // The manifest is looked for at the top or in a single top-level folder. Two folders with a
    // valid manifest each are refused like none at all, since nothing tells which is meant. The
    // manifest's content is checked only once it is found, and its id after it has decoded.
    const Case cases[] = {
        { "two top-level folders", { file("a/theme.json", manifestJson("a")), file("b/theme.json", manifestJson("b")) },
            ThemeImportError::Kind::missingManifest, "The theme archive does not contain a theme.json manifest." },
        { "one folder without manifest", { file("a/assets/bg.png", "png") }, ThemeImportError::Kind::missingManifest,
            "The theme archive does not contain a theme.json manifest." },
        { "manifest two levels down", { file("a/b/theme.json", manifestJson("a")) }, ThemeImportError::Kind::missingManifest,
            "The theme archive does not contain a theme.json manifest." },
        { "manifest is a folder", { folder("theme.json/") }, ThemeImportError::Kind::missingManifest,
            "The theme archive does not contain a theme.json manifest." },
        { "manifest without name", { file("theme.json", R"({"schemaVersion":1,"id":"a","appearance":{}})") },
            ThemeImportError::Kind::invalidManifest, "The theme manifest is invalid: *" },
        { "manifest not JSON", { file("theme.json", "not json") }, ThemeImportError::Kind::invalidManifest,
            "The theme manifest is invalid: *" },
        { "id 129 characters", { file("theme.json", manifestJson(id129)) }, ThemeImportError::Kind::invalidID,
            "The theme manifest id \"" + id129 + "\" is not a valid identifier." },
        { "id with a leading dot", { file("theme.json", manifestJson(".hidden")) }, ThemeImportError::Kind::invalidID,
            "The theme manifest id \".hidden\" is not a valid identifier." },
        { "id with a slash", { file("theme.json", manifestJson("../up")) }, ThemeImportError::Kind::invalidID,
            "The theme manifest id \"../up\" is not a valid identifier." },
        { "id with a blank", { file("theme.json", manifestJson("my theme")) }, ThemeImportError::Kind::invalidID,
            "The theme manifest id \"my theme\" is not a valid identifier." },
        { "empty id", { file("theme.json", manifestJson("")) }, ThemeImportError::Kind::invalidID,
            "The theme manifest id \"\" is not a valid identifier." },
    };
    auto& manager = ThemeManager::shared();
    for (const auto& c : cases) {
        const QString path = makeZip(package("p.palvotheme"), c.entries);
        try {
            importTheme(manager, path);
            // Records the failure and goes on, so that the remaining rows and the checks for
            // leftovers still run.
            ADD_FAILURE() << c.name << ": imported";
        } catch (const ThemeImportError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            // The star marks a text whose end is the decoder's own detail. chopped(1) takes the
            // star off, and only the fixed beginning is compared.
            if (c.description.endsWith('*'))
                EXPECT_TRUE(error.localizedDescription().startsWith(c.description.chopped(1)))
                    << c.name << ": " << error.localizedDescription().toStdString();
            else
                EXPECT_EQ(error.localizedDescription(), c.description) << c.name;
        }
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.name;
        // Hidden entries count here, so a half-installed folder with a leading dot would be
        // noticed.
        EXPECT_TRUE(QDir(ThemeManager::userThemesDirectory()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.name;
    }

    // The longest valid id imports.
    EXPECT_EQ(importTheme(manager, makeZip(package("ok.palvotheme"), { file("theme.json", manifestJson(id128)) })).id, id128);
}

TEST_F(ThemePackages, AFileThatIsNoZipFailsToExtract)
{
    const QString path = writeFile(package("notes.palvotheme"), "just some text");
    try {
        importTheme(ThemeManager::shared(), path);
        FAIL() << "imported";
    } catch (const ThemeImportError& error) {
        EXPECT_EQ(error.kind(), ThemeImportError::Kind::extractionFailed);
        const QString text = error.localizedDescription();
        // Only the frame of the text is fixed. What stands between the second pair of parentheses
        // is the reader's message, which this test leaves open.
        EXPECT_TRUE(text.startsWith("Failed to extract theme archive (exit 1) (")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(").")) << text.toStdString();
    }
    EXPECT_TRUE(leftInTemp().isEmpty());
    // A path with nothing at it must raise the same error type, so callers need to handle only
    // one.
    EXPECT_THROW(importTheme(ThemeManager::shared(), package("missing.palvotheme")), ThemeImportError);
    EXPECT_TRUE(leftInTemp().isEmpty());
}

// A later start may hand over any path as a theme to import: a pipe under a package's
// name would hold the main thread for good (the archive reader opened it blindly), a
// device would never end. What is no regular file, or is larger than any package, is
// refused at once, before anything is read, and the reason names the file.
TEST_F(ThemePackages, AnArchiveThatIsNoFileOrTooLargeIsRefusedAtOnce)
{
    const QString pipe = test::makeNamedPipe(package("pipe.palvotheme"));
    const QString linkToPipe = package("link.palvotheme");
    // Shows that the check looks at what the link leads to: the reason speaks of a named pipe,
    // while the path in the message is still that of the link.
    QFile::link(pipe, linkToPipe);
    const QString socket = test::makeSocketFile(package("socket.palvotheme"));
    const QString device = package("device.palvotheme");
    // Creating a device node needs special rights, whereas a link to an existing device can be
    // made by any user who runs the tests.
    QFile::link("/dev/zero", device);
    // Larger than any package may be, without taking the disk: a file with a hole.
    const QString huge = writeFile(package("huge.palvotheme"), "PK");
    // One byte over the limit is the smallest size that must be refused. The step is asserted
    // because a file left at its two bytes would fail for another reason. The limit also appears
    // as 134217728 in the expected text below, so the two must be changed together.
    ASSERT_TRUE(QFile::resize(huge, ZipUnpackLimits {}.maxArchiveBytes + 1));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        { pipe, "is not a regular file (a named pipe)" },
        { linkToPipe, "is not a regular file (a named pipe)" },
        { socket, "is not a regular file (a socket)" },
        { device, "is not a regular file (a device)" },
        { huge, "is larger than 134217728 bytes" },
    };
    for (const auto& c : cases) {
        try {
            importTheme(ThemeManager::shared(), c.path);
            ADD_FAILURE() << c.path.toStdString() << ": imported";
        } catch (const ThemeImportError& error) {
            EXPECT_EQ(error.kind(), ThemeImportError::Kind::extractionFailed);
            EXPECT_TRUE(error.localizedDescription().contains(c.path + " " + c.reason)) << error.localizedDescription().toStdString();
        }
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.path.toStdString();
    }
}

// A Palvo killed in the middle of an import or an export leaves its work folder in the
// temporary folder; the next one of the same kind removes it. A running Palvo's folder
// (this one's, or another process's) stays.
TEST_F(ThemePackages, AWorkFolderLeftByAKilledPalvoIsRemovedByTheNextOne)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    // Must be read before waitForFinished(), since QProcess reports 0 once the process has ended.
    // The check for a value above 0 further down guards this.
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    // The process has to outlive all checks in the loop, because its id must belong to a running
    // process each time leftovers are cleared.
    running.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(running.waitForStarted());
    const qint64 alive = running.processId();
    ASSERT_GT(gone, 0);
    for (const char* purpose : { "import", "export" }) {
        // The owner's process id is part of the folder name, and that is what decides whether it
        // may go. With purpose "import" and id 4242 the name is palvo-theme-import-4242-A1B2.
        const auto workFolder = [&](qint64 pid) { return QDir(tempFolder_).filePath(QStringLiteral("palvo-theme-%1-%2-A1B2").arg(QLatin1String(purpose)).arg(pid)); };
        writeFile(workFolder(gone) + "/unpacked/theme.json", manifestJson("left"));
        writeFile(workFolder(alive) + "/unpacked/theme.json", manifestJson("busy"));
        writeFile(workFolder(QCoreApplication::applicationPid()) + "/unpacked/theme.json", manifestJson("mine"));
        // Has the same beginning, but "notes.txt" stands where the process id would be. A cleanup
        // that went by the beginning alone would delete it.
        const QString unrelated = writeFile(QDir(tempFolder_).filePath(QStringLiteral("palvo-theme-%1-notes.txt").arg(QLatin1String(purpose))), "x");

        // Asking for a new name is what triggers the cleanup, so the checks follow directly after
        // this call.
        const QString fresh = newThemeWorkFolder(QLatin1String(purpose));
        EXPECT_FALSE(QFileInfo::exists(workFolder(gone))) << purpose << ": the killed one's folder is removed";
        EXPECT_TRUE(QFileInfo::exists(workFolder(alive))) << purpose;
        EXPECT_TRUE(QFileInfo::exists(workFolder(QCoreApplication::applicationPid()))) << purpose;
        EXPECT_TRUE(QFileInfo::exists(unrelated)) << purpose;
        EXPECT_TRUE(QFileInfo(fresh).fileName().startsWith(QStringLiteral("palvo-theme-%1-%2-").arg(QLatin1String(purpose)).arg(QCoreApplication::applicationPid())))
            << fresh.toStdString();
        // The function only picks a free name and leaves it to its caller to create the folder.
        EXPECT_FALSE(QFileInfo::exists(fresh)) << "named, not made";
    }
    // An import does the same.
    const QString left = QDir(tempFolder_).filePath(QStringLiteral("palvo-theme-import-%1-C3D4").arg(gone));
    writeFile(left + "/theme.json", manifestJson("left"));
    importTheme(ThemeManager::shared(), makeZip(package("ok.palvotheme"), { file("theme.json", manifestJson("ok")) }));
    EXPECT_FALSE(QFileInfo::exists(left));
    // Ended and waited for here, so that the QProcess is not destroyed with its child still
    // running.
    running.kill();
    running.waitForFinished();
}

TEST(ThemePackageTexts, ArchiveFailuresCarryStatusAndTrimmedDetail)
{
    // The blanks and the line break around the detail are dropped. In the next case nothing
    // remains after trimming, so the second pair of parentheses is left out altogether.
    EXPECT_EQ(archiveFailureDescription("Failed to extract theme archive", 1, "  bad entry\n"),
        QStringLiteral("Failed to extract theme archive (exit 1) (bad entry)."));
    EXPECT_EQ(archiveFailureDescription("Failed to write theme archive", 9, " \n"), QStringLiteral("Failed to write theme archive (exit 9)."));
    // A refused name is quoted exactly as typed, with its outer blanks, so the user recognises it.
    EXPECT_EQ(ThemeExportError::invalidName(" !? ").localizedDescription(),
        QStringLiteral("The name \" !? \" can't be used as a theme identifier."));
}

// Archives from outside are refused when an entry could write anywhere but the work
// folder, or when they would fill the disk.
TEST_F(ThemePackages, HostileArchivesAreRefusedAndWriteNothingOutside)
{
    const QString victim = temporaryPath("victim");
    QDir().mkpath(victim);
    const QString absoluteTarget = QDir(victim).filePath("absolute.txt");
    std::vector<Entry> manyEntries { file("theme.json", manifestJson("many")) };
    // With the manifest this makes 4201 entries, above the limit of 4096. Each holds a single
    // byte, so it is the count and not the total size that gets the archive refused.
    for (int i = 0; i < 4200; ++i)
        manyEntries.push_back(file(QStringLiteral("assets/%1.png").arg(i), "x"));
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* reason;
        // When this is filled, the archive is written by makeRawZip and `entries` is not used.
        std::vector<std::pair<QString, unsigned>> raw = {};
    };
    // Most rows start with a good manifest or contain one, so only the bad entry can be the cause
    // of the refusal. The 65 MiB of zeros stay below the 134217728 bytes allowed for the archive
    // file even if stored uncompressed, so that row can fail only on its unpacked size. The link
    // rows are refused at the link itself, before a later entry could be written through it.
    const Case cases[] = {
        { "climbs out with ..", { file("theme.json", manifestJson("evil")), file("../../victim/climbed.txt", "owned") }, "unsafe entry" },
        { "climbs out inside a folder", { file("evil/theme.json", manifestJson("evil")), file("evil/assets/../../../victim/climbed.txt", "owned") }, "unsafe entry" },
        { "absolute path", { file("theme.json", manifestJson("evil")), file(absoluteTarget, "owned") }, "unsafe entry" },
        { "symbolic link", { file("evil/theme.json", manifestJson("evil")), symlink("evil/assets", victim) }, "links are not accepted" },
        { "link then write through it", { symlink("evil/link", victim), file("evil/link/through.txt", "owned") }, "links are not accepted" },
        { "unpacks too large", { file("theme.json", manifestJson("bomb")), zeros("assets/zeros.bin", 65 * 1024 * 1024) }, "more than" },
        { "too many entries", manyEntries, "more than 4096 entries" },
        { "device file", {}, "only files and folders", { { "evil/", S_IFDIR | 0755 }, { "evil/null", S_IFCHR | 0644 } } },
        { "socket", {}, "only files and folders", { { "evil/socket", S_IFSOCK | 0644 } } },
        { "raw link", {}, "links are not accepted", { { "evil/link", S_IFLNK | 0777 } } },
    };
    auto& manager = ThemeManager::shared();
    for (const auto& c : cases) {
        const QString path = c.raw.empty() ? makeZip(package("hostile.palvotheme"), c.entries)
                                           : makeRawZip(package("hostile.palvotheme"), c.raw);
        try {
            importTheme(manager, path);
            ADD_FAILURE() << c.name << ": imported";
        } catch (const ThemeImportError& error) {
            EXPECT_EQ(error.kind(), ThemeImportError::Kind::extractionFailed) << c.name;
            EXPECT_TRUE(error.localizedDescription().contains(c.reason)) << c.name << ": " << error.localizedDescription().toStdString();
        }
        // Where a stray write would land depends on how the path is resolved, so several places
        // are searched: the target folder, the temporary folder, the folder above it and the
        // themes folder. The manager's list must stay empty as well.
        EXPECT_TRUE(QDir(victim).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.name;
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(temporaryPath("climbed.txt"))) << c.name;
        EXPECT_TRUE(QDir(ThemeManager::userThemesDirectory()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.name;
        EXPECT_TRUE(manager.installedThemes().empty()) << c.name;
    }
}

TEST_F(ThemePackages, ReimportingTheActiveThemeReplacesItAndKeepsItActive)
{
    auto& manager = ThemeManager::shared();
    importTheme(manager, makeZip(package("v1.palvotheme"), { file("ocean/theme.json", manifestJson("ocean", "Version 1")),
        file("ocean/assets/bg.png", "one"), file("ocean/assets/old-only.png", "old") }));
    manager.activateTheme("ocean");
    // Set up after the activation, so that what it counts later comes from the second import and
    // not from activating the theme.
    test::ChangeCounter observed([&] { (void)manager.activeTheme(); });

    importTheme(manager, makeZip(package("v2.palvotheme"), { file("ocean/theme.json", manifestJson("ocean", "Version 2")),
        file("ocean/assets/bg.png", "two") }));
    EXPECT_EQ(manager.activeTheme()->name, QStringLiteral("Version 2"));
    // The stored choice must survive too, or the theme would be inactive after the next start.
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("ocean"));
    // The path is resolved through the active theme and then read, which shows that the manager
    // leads to the new folder's files and not just to a new manifest.
    EXPECT_EQ(readFile(manager.assetURL(QStringLiteral("assets/bg.png"))->toLocalFile()), QByteArray("two"));
    EXPECT_FALSE(QFileInfo::exists(userTheme("ocean/assets/old-only.png"))) << "the old folder is replaced, not merged";
    // At least one, because the number of notifications per import is not part of the promise;
    // that observers hear of it is.
    EXPECT_GE(observed.count(), 1);
    // Nothing is left beside the theme: no staging or set-aside folder.
    EXPECT_EQ(QDir(ThemeManager::userThemesDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "ocean" });

    // Another theme's import leaves the active one alone.
    importTheme(manager, makeZip(package("sand.palvotheme"), { file("theme.json", manifestJson("sand")) }));
    EXPECT_EQ(manager.activeThemeID(), QStringLiteral("ocean"));
}

TEST_F(ThemePackages, AnImportedCopyOfABuiltInThemeTakesItsPlace)
{
    const QString builtIn = temporaryPath("BuiltIn");
    writeFile(QDir(builtIn).filePath("harbor/theme.json"), manifestJson("harbor", "Shipped"));
    auto& manager = ThemeManager::shared();
    manager.setBuiltInThemesDirectory(builtIn);
    // The built-in copy has to be known before the import, otherwise the test would show only a
    // plain first install.
    manager.reloadThemes();
    importTheme(manager, makeZip(package("h.palvotheme"), { file("theme.json", manifestJson("harbor", "Imported")) }));
    EXPECT_EQ(manager.installedThemes().at("harbor").manifest->name, QStringLiteral("Imported"));
    // The import goes into the user's folder and merely takes precedence there. The shipped files
    // are left untouched.
    EXPECT_TRUE(QFileInfo::exists(QDir(builtIn).filePath("harbor/theme.json")));
}

TEST_F(ThemePackages, ImportRunsOffTheMainThreadAndReportsOnIt)
{
    auto& manager = ThemeManager::shared();
    std::optional<ThemeImportOutcome> good;
    std::optional<ThemeImportOutcome> bad;
    // The callbacks write to local variables by reference, so they must have run before the test
    // returns. runUntilIdle() below sees to that.
    importThemeInBackground(makeZip(package("good.palvotheme"), { file("theme.json", manifestJson("ocean")) }),
        [&](ThemeImportOutcome outcome) { good = std::move(outcome); });
    importThemeInBackground(makeZip(package("bad.palvotheme"), { file("a/x", "x"), file("b/y", "y") }),
        [&](ThemeImportOutcome outcome) { bad = std::move(outcome); });
    // Results are delivered through the main thread's event loop, which has not run yet. This
    // therefore holds even when the worker has already finished.
    EXPECT_FALSE(good.has_value());
    test::runUntilIdle();
    // Both must be present before they are dereferenced. After that, the good outcome has a
    // manifest and no error text, the bad one an error text and no manifest.
    ASSERT_TRUE(good && bad);
    EXPECT_EQ(good->manifest->id, QStringLiteral("ocean"));
    EXPECT_TRUE(good->errorDescription().isEmpty());
    EXPECT_TRUE(manager.installedThemes().contains("ocean"));
    EXPECT_FALSE(bad->manifest.has_value());
    EXPECT_EQ(bad->errorDescription(), QStringLiteral("The theme archive does not contain a theme.json manifest."));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

// ---- Export ----

TEST(ThemeExportNames, IDsFromNames)
{
    // Letters are lower-cased, and characters that an id cannot hold are dropped, as with the
    // accented letter in the fifth row. A run of blanks gives one hyphen, but a hyphen already in
    // the name is kept beside it, so "a - b" has two. Hyphens and dots at the ends are cut off. If
    // nothing is left there is no id, which is what makes an export under such a name fail.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        { "My Theme 2025-01-31", "my-theme-2025-01-31" },
        { "Hello,  World!", "hello-world" },
        { "a - b", "a--b" },
        { "  --Ocean_Blue.. ", "ocean_blue" },
        { "Café\tNoir", "caf-noir" },
        { "!!!", std::nullopt },
        { "   ", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(themeIDFromName(QString::fromUtf8(name)), expected) << name;
}

TEST_F(ThemePackages, ExportThenImportGivesTheSameManifestAndImages)
{
    const QString themeFolder = activateTheme("source", R"({
        "tile":{"spacing":7,"clipShape":"circle"},
        "window":{"cornerRadius":14,"backgroundImage":"assets/band.png","backgroundImageMode":"sprite",
                  "tintColor":{"name":"systemBlue","r":0,"g":0,"b":1},"borderColor":{"r":1,"g":0.5,"b":0},"borderWidth":2},
        "indicators":{"shape":"pill","image":"assets/dot.png","divider":{"center":"assets/line.png"}},
        "iconShadow":{"color":{"r":0,"g":0,"b":0},"radius":4,"opacity":0.3}})");
    writeFile(QDir(themeFolder).filePath("assets/band.png"), "band bytes");
    writeFile(QDir(themeFolder).filePath("assets/dot.png"), "dot bytes");
    writeFile(QDir(themeFolder).filePath("assets/line.png"), "line bytes");
    // The manifest does not mention this image; it belongs to an app through its file name alone.
    // The export has to find it in the theme's assets folder.
    writeFile(QDir(themeFolder).filePath("assets/com.example.Mail.png"), "mail icon");
    // The user's own choices win over the theme's and are exported as set.
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // The theme says 7, so an 11 in the exported manifest can only come from this preference.
    prefs.tileSpacing.set(11);
    // The file lies outside the theme and is exported under the app's identifier with a .png
    // ending. Its bytes are copied as they are, not converted, as the check of the images shows.
    const QString userIcon = writeFile(temporaryPath("icons/editor.icns"), "icns bytes");
    prefs.appIconOverrides.set({ AppIconOverride { "com.example.Editor", userIcon, std::nullopt } });

    const QString destination = package("Exported.palvotheme");
    // The name is trimmed for the manifest, and the id is made from it: "Sunset Glow" gives
    // sunset-glow. The returned path is the destination, so other tests pass it straight to
    // importTheme.
    EXPECT_EQ(exportTheme("  Sunset Glow ", destination), destination);
    EXPECT_TRUE(leftInTemp().isEmpty());
    auto& manager = ThemeManager::shared();
    EXPECT_EQ(manager.activeThemeID(), QStringLiteral("source")) << "export changes nothing";

    const ThemeManifest imported = importTheme(manager, destination);
    EXPECT_EQ(imported.id, QStringLiteral("sunset-glow"));
    EXPECT_EQ(imported.name, QStringLiteral("Sunset Glow"));
    EXPECT_EQ(imported.author, std::nullopt) << "nothing personal unless typed";
    EXPECT_EQ(imported.version, QStringLiteral("1.0.0"));
    const ThemeAppearance& a = imported.appearance;
    EXPECT_EQ(a.tile->spacing, 11);
    EXPECT_EQ(a.tile->clipShape, QStringLiteral("circle"));
    EXPECT_EQ(a.window->cornerRadius, 14);
    EXPECT_EQ(a.window->backgroundImageMode, QStringLiteral("sprite"));
    // The name and the components are both carried over. Exporting the resolved colour alone would
    // lose the link to the system colour.
    EXPECT_EQ(a.window->tintColor, (ThemeColor { 0, 0, 1, QStringLiteral("systemBlue") }));
    EXPECT_EQ(a.window->borderWidth, 2);
    EXPECT_EQ(a.indicators->shape, QStringLiteral("pill"));
    EXPECT_EQ(a.iconShadow->radius, 4);

    // The exported images, under the manifest's paths, byte for byte.
    const QString installed = userTheme("sunset-glow");
    // Where the manifest names an image, its own path is used, so the test does not depend on how
    // the export names files. App icons have no manifest entry and are looked up by their fixed
    // names.
    const std::pair<std::optional<QString>, QByteArray> images[] = {
        { a.window->backgroundImage, "band bytes" },
        { a.indicators->image, "dot bytes" },
        { a.indicators->divider->center, "line bytes" },
        { QStringLiteral("assets/com.example.Mail.png"), "mail icon" },
        { QStringLiteral("assets/com.example.Editor.png"), "icns bytes" },
    };
    for (const auto& [path, bytes] : images) {
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(readFile(QDir(installed).filePath(*path)), bytes) << path->toStdString();
    }

    // Exported again from the imported theme, the manifest comes back equal.
    prefs.tileSpacing.set(11);
    manager.activateTheme("sunset-glow");
    // With the override gone, the editor's icon can reach the second package only from the
    // imported theme's assets.
    PalvoPreferences::shared().appIconOverrides.set({});
    const QString again = package("Again.palvotheme");
    exportTheme("Sunset Glow", again);
    // The export above reads its images from this folder, so it may be removed only now. Removing
    // it ensures that the images compared at the end come from the second package.
    QDir(installed).removeRecursively();
    manager.reloadThemes();
    const ThemeManifest second = importTheme(manager, again);
    EXPECT_EQ(second, imported);
    for (const auto& [path, bytes] : images)
        EXPECT_EQ(readFile(QDir(installed).filePath(*path)), bytes) << path->toStdString();
}

TEST_F(ThemePackages, ExportNamesClashingImagesApartAndCopiesASharedImageOnce)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Two different files share the name bg.png, and the divider uses the same file as the window.
    // The window's image keeps the name, the indicator's becomes bg-1.png, and the divider points
    // back to bg.png instead of getting a second copy.
    prefs.windowBackgroundImagePath.set(writeFile(temporaryPath("one/bg.png"), "window"));
    prefs.activeIndicatorImagePath.set(writeFile(temporaryPath("two/bg.png"), "indicator"));
    prefs.dividerImagePath.set(temporaryPath("one/bg.png"));
    const ThemeManifest manifest = importTheme(ThemeManager::shared(), exportTheme("Clash", package("c.palvotheme")));
    EXPECT_EQ(manifest.appearance.window->backgroundImage, QStringLiteral("assets/bg.png"));
    EXPECT_EQ(manifest.appearance.indicators->image, QStringLiteral("assets/bg-1.png"));
    EXPECT_EQ(manifest.appearance.indicators->divider->center, QStringLiteral("assets/bg.png"));
    EXPECT_EQ(readFile(userTheme("clash/assets/bg-1.png")), QByteArray("indicator"));
    EXPECT_EQ(manifest.appearance.window->borderWidth, std::nullopt) << "no border colour, no width";
    EXPECT_EQ(manifest.appearance.iconShadow, std::nullopt) << "no shadow colour, no shadow";
}

TEST_F(ThemePackages, ExportTakesNoFileFromOutsideTheThemeThroughALink)
{
    const QString themeFolder = activateTheme("linked", R"({"window":{"backgroundImage":"assets/bg.png"}})");
    const QString secret = writeFile(temporaryPath("secret/id_key.png"), "secret");
    QDir().mkpath(QDir(themeFolder).filePath("assets"));
    // The manifest's own path leads out of the theme here. The next link does the same for an app
    // icon, which the export picks up by file name, so both ways into a package are covered.
    QFile::link(secret, QDir(themeFolder).filePath("assets/bg.png"));
    QFile::link(secret, QDir(themeFolder).filePath("assets/com.example.Leak.png"));
    const ThemeManifest manifest = importTheme(ThemeManager::shared(), exportTheme("Linked Copy", package("l.palvotheme")));
    // The image is left out and the export still succeeds; one unusable picture does not cost the
    // user the whole package.
    EXPECT_EQ(manifest.appearance.window->backgroundImage, std::nullopt);
    // Files are compared by content and in every subfolder, because a leaked copy might have been
    // given another name.
    QDirIterator it(userTheme("linked-copy"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_NE(readFile(it.next()), QByteArray("secret")) << it.filePath().toStdString();
}

TEST_F(ThemePackages, AFailedExportLeavesAnExistingFileAsItWas)
{
    const QString destination = writeFile(package("keep.palvotheme"), "earlier package");
    // This name yields no id, so the export has to give up before it touches the destination.
    EXPECT_THROW(exportTheme(" ... ", destination), ThemeExportError);
    EXPECT_EQ(readFile(destination), QByteArray("earlier package"));
    // A destination in a folder that does not exist: nothing is created and the work folder goes.
    EXPECT_THROW(exportTheme("Fine", package("no-such-folder/x.palvotheme")), ThemeFileError);
    // A missing folder is reported to the caller and not created.
    EXPECT_FALSE(QFileInfo::exists(package("no-such-folder")));
    EXPECT_TRUE(leftInTemp().isEmpty());
    // A successful export replaces the file, and leaves no temporary file beside it.
    exportTheme("Fine", destination);
    EXPECT_NE(readFile(destination), QByteArray("earlier package"));
    // Hidden files are listed as well, so a temporary file with a leading dot next to the package
    // would show.
    EXPECT_EQ(QDir(packages_).entryList(QDir::Files | QDir::Hidden), QStringList { "keep.palvotheme" });
}

TEST_F(ThemePackages, AnAuthorIsWrittenOnlyWhenGiven)
{
    // Without the third argument the manifest has no author, as the round trip test checks; here
    // the given text must arrive unchanged.
    const ThemeManifest manifest
        = importTheme(ThemeManager::shared(), exportTheme("Signed", package("s.palvotheme"), QStringLiteral("Ada")));
    EXPECT_EQ(manifest.author, QStringLiteral("Ada"));
}

} // namespace
} // namespace palvo

namespace palvo {
namespace {

// An import replaces the installed copy of its id wherever it lies, and never a folder
// that holds another theme.
TEST_F(ThemePackages, AnImportReplacesOnlyTheCopyOfItsOwnID)
{
    // Folder names and ids are crossed on purpose: the folder "ocean" holds the theme sand, and
    // the theme ocean lies in "My Ocean". Going by folder names would overwrite the wrong theme.
    writeFile(userTheme("ocean/theme.json"), manifestJson("sand", "Sand in a folder called ocean"));
    writeFile(userTheme("My Ocean/theme.json"), manifestJson("ocean", "Old ocean"));
    auto& manager = ThemeManager::shared();
    // The files were written behind the manager's back. Without this it would not know where the
    // old copy of ocean lies.
    manager.reloadThemes();

    importTheme(manager, makeZip(package("o.palvotheme"), { file("theme.json", manifestJson("ocean", "New ocean")) }));
    EXPECT_EQ(manager.installedThemes().at("ocean").manifest->name, QStringLiteral("New ocean"));
    // The new version takes over the old copy's folder, even though that name differs from the id.
    EXPECT_EQ(manager.installedThemes().at("ocean").folderPath(), userTheme("My Ocean"));
    EXPECT_EQ(manager.installedThemes().at("sand").folderPath(), userTheme("ocean"));

    // A new id whose folder name is taken by another theme goes beside it.
    writeFile(userTheme("coral/theme.json"), manifestJson("reef"));
    manager.reloadThemes();
    importTheme(manager, makeZip(package("c.palvotheme"), { file("theme.json", manifestJson("coral")) }));
    // "coral" is taken by the theme reef, so a number is added to find a free name, starting with
    // 1.
    EXPECT_EQ(manager.installedThemes().at("coral").folderPath(), userTheme("coral-1"));
    EXPECT_EQ(manager.installedThemes().at("reef").folderPath(), userTheme("coral"));
    // ocean, sand, coral and reef: neither import removed another theme or left a second copy of
    // its own id.
    EXPECT_EQ(manager.installedThemes().size(), 4u);
}

} // namespace
} // namespace palvo
