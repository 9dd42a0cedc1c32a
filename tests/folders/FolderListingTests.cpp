/*
 * Checks how a folder is read from disk and how its items are put in order. The first tests drive
 * the reader directly, whole or in its two steps (names first, attributes after), on folders
 * holding links, a pipe and unreadable places. Next, the kinds given for file names are held
 * against the system's type database. The last tests go through the shared service: a listing is
 * fetched, sorted in each mode and compared with an order worked out independently here. That
 * service keeps its cache from one test to the next, so its tests use folders of different names.
 */
#include "folders/FolderAccessService.h"
#include "folders/FolderItemKinds.h"
#include "folders/FolderListing.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WithoutPrivileges.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Whatever an earlier run or test left under this name is removed first, because the tests compare
// complete listings. Two tests use the name "opening", and each starts from an empty folder.
QString freshListingFolder(const QString& name)
{
    const QString path = temporaryFolder() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The time is set in whole seconds, for reading and modification alike. utime follows links, so
// given a link it would date the target.
void setModified(const QString& path, qint64 secondsAgo)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    utimbuf times { when, when };
    EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

// A set, because the tests do not expect the reader to give its items in a particular order.
QSet<QString> namesOf(const std::vector<ListedFolderItem>& items)
{
    QSet<QString> names;
    for (const ListedFolderItem& item : items)
        names.insert(item.name);
    return names;
}

// The pointer leads into `items`, so it holds only as long as that vector lives unchanged. It is
// null when the name is not there.
const ListedFolderItem* find(const std::vector<ListedFolderItem>& items, const QString& name)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const ListedFolderItem& i) { return i.name == name; });
    return found == items.end() ? nullptr : &*found;
}

// Keeps the order, unlike namesOf, and gives short names that are easy to read when a sort check
// fails.
QStringList fileNamesOf(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        out << QFileInfo(u.toLocalFile()).fileName();
    return out;
}

} // namespace

TEST(FolderListing, ListsWhatQDirListsWithTheAttributesOfWhatLinksPointTo)
{
    const QString folder = freshListingFolder("reader");
    writeFile(folder + "/plain.txt", "12345");
    writeFile(folder + "/.hidden", "x");
    QDir().mkpath(folder + "/Sub");
    QDir().mkpath(folder + "/.git");
    setModified(folder + "/plain.txt", 500);
    QFile::link(folder + "/Sub", folder + "/link to sub");
    QFile::link(folder + "/plain.txt", folder + "/link to plain");
    // Three links that lead nowhere: this one has no target, and the two loops point at each
    // other, so following them ends in an error. All three are still entries of the folder and
    // must be listed.
    QFile::link(folder + "/nothing here", folder + "/broken link");
    QFile::link(folder + "/loop b", folder + "/loop a");
    QFile::link(folder + "/loop a", folder + "/loop b");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);
    // A name that is not UTF-8 cannot be a path of this program: it is not listed.
    const QByteArray notUTF8 = QFile::encodeName(folder) + "/bad \xff\xfe name";
    // Made with the system call because the name has to reach the disk as raw bytes, which a
    // QString could not carry unchanged. Only the entry matters, so the file stays empty.
    const int fd = ::open(notUTF8.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const std::optional<std::vector<ListedFolderItem>> items = FolderReader::list(folder);
    ASSERT_TRUE(items);
    // QDir shows pipes and dangling links only with the System flag. Without the Hidden flag it
    // leaves out .hidden and .git, as the reader must.
    const QStringList byQDir = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(namesOf(*items), QSet<QString>(byQDir.begin(), byQDir.end()));
    // The names are also spelled out, so that the reader and QDir cannot agree on a wrong list,
    // such as an empty one.
    EXPECT_EQ(namesOf(*items),
        (QSet<QString> { "plain.txt", "Sub", "link to sub", "link to plain", "broken link", "loop a", "loop b", "pipe" }));

    struct Case {
        const char* name;
        // Tells whether the target can be reached, not whether the entry is there: "broken link"
        // is listed with exists false.
        bool exists;
        bool isDirectory;
        // Folders and links without a target count 0. "link to plain" gives 5, the length of
        // "12345" in its target, and not the size of the link itself.
        qint64 size;
    } cases[] = {
        { "plain.txt", true, false, 5 },
        { "Sub", true, true, 0 },
        { "link to sub", true, true, 0 },
        { "link to plain", true, false, 5 },
        { "broken link", false, false, 0 },
        { "loop a", false, false, 0 },
        { "pipe", true, false, 0 },
    };
    for (const Case& c : cases) {
        const ListedFolderItem* item = find(*items, c.name);
        // Ends the test when a name is missing. The checks after the loop follow find's result
        // without a test for null, and they may, since their three names are all among the cases.
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->attributes.exists, c.exists) << c.name;
        EXPECT_EQ(item->attributes.isDirectory, c.isDirectory) << c.name;
        EXPECT_EQ(item->attributes.size, c.size) << c.name;
    }
    const QFileInfo plain(folder + "/plain.txt");
    EXPECT_EQ(find(*items, "plain.txt")->attributes.modified, plain.lastModified().toMSecsSinceEpoch());
    // The link was made just now but its target is dated 500 s back, so equality shows that the
    // target's date was read.
    EXPECT_EQ(find(*items, "link to plain")->attributes.modified, plain.lastModified().toMSecsSinceEpoch());
    EXPECT_EQ(find(*items, "broken link")->attributes.modified, FolderItemAttributes::distantPast);
    ::unlink(notUTF8.constData()); // Qt cannot remove what it cannot name
}

TEST(FolderListing, LeavesOutWhatGoesBetweenReadingTheNamesAndTheirAttributes)
{
    const QString folder = freshListingFolder("vanishing");
    writeFile(folder + "/stays.txt");
    writeFile(folder + "/goes.txt");
    QDir().mkpath(folder + "/goes folder");
    QFile::link(folder + "/nothing", folder + "/broken link");

    // The reader is opened by hand and kept, so that items can be deleted between its two steps.
    std::optional<FolderReader> reader = FolderReader::open(folder);
    ASSERT_TRUE(reader);
    const std::optional<std::vector<FolderReader::Entry>> entries = reader->readEntries();
    ASSERT_TRUE(entries);
    // Two files, one folder and the dangling link.
    EXPECT_EQ(entries->size(), 4u);
    QFile::remove(folder + "/goes.txt");
    QDir(folder + "/goes folder").removeRecursively();

    const std::vector<ListedFolderItem> items = reader->attributesOf(*entries);
    // The link's target cannot be read either, yet the link is still in the folder and stays.
    // Failing to reach a target must therefore not be taken for the item having gone.
    EXPECT_EQ(namesOf(items), (QSet<QString> { "stays.txt", "broken link" }));
}

TEST(FolderListing, OpensOnlyFolders)
{
    const QString folder = freshListingFolder("opening");
    writeFile(folder + "/file.txt");
    QDir().mkpath(folder + "/readable");
    QFile::link(folder + "/readable", folder + "/link to folder");
    struct Case {
        const char* what;
        QString path;
        bool opens;
    } cases[] = {
        { "a folder", folder + "/readable", true },
        { "a link to a folder", folder + "/link to folder", true },
        { "a file", folder + "/file.txt", false },
        { "nothing", folder + "/missing", false },
        { "no path", QString(), false },
    };
    // Opening and listing have to agree on what counts as a folder, so each case asks both.
    for (const Case& c : cases) {
        EXPECT_EQ(FolderReader::open(c.path).has_value(), c.opens) << c.what;
        EXPECT_EQ(FolderReader::list(c.path).has_value(), c.opens) << c.what;
    }
}

TEST(FolderListingWithoutPrivileges, OpensOnlyFoldersItMayReadAndSearch)
{
    // The refusals below come from mode bits, which do not hold back root.
    PALVO_REQUIRE_PERMISSIONS_BIND();
    const QString folder = freshListingFolder("opening");
    struct Case {
        const char* what;
        const char* name;
        // The test owns the folders, so the owner's digit decides. 0644 gives rw-: the names can
        // be read but the items behind them cannot be reached. 0311 gives -wx: items can be
        // reached by name but the names cannot be read.
        mode_t mode;
        bool opens;
    } cases[] = {
        { "a folder with both rights", "both", 0755, true },
        { "a folder without the search right", "no search", 0644, false },
        { "a folder without the read right", "no read", 0311, false },
        { "a folder without any right", "none", 0, false },
    };
    for (const Case& c : cases) {
        const QString path = folder + "/" + c.name;
        // Written before the mode changes, as nothing could be created in a folder without the
        // search right.
        writeFile(path + "/inside.txt");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        EXPECT_EQ(FolderReader::open(path).has_value(), c.opens) << c.what;
        EXPECT_EQ(FolderReader::list(path).has_value(), c.opens) << c.what;
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
}

// Names that only their ending decides share one lookup; a name another pattern of the
// type database matches must not take the kind of another name with its ending, in
// whichever order they come.
TEST(FolderItemKinds, GiveTheTypeDatabasesDescriptionForEveryName)
{
    // Holds names that share an ending but not a kind. "CMakeLists.txt" is known by its whole name
    // while "other.txt" goes by its ending, "a.tar.gz" has a longer known ending than "b.gz", and
    // "x.C" differs from "y.c" by case alone.
    const QStringList names { "notes.txt", "CMakeLists.txt", "cmakelists.txt", "other.txt", "Makefile", "Makefile.am", "x.am", "README",
        "README.md", "read.md", "a.tar.gz", "b.gz", "c.TAR.GZ", "x.C", "y.c", "backup~", "file.txt~", "noext", "core", "001.vdr", "x.vdr",
        "a.b.c.txt", "photo.JPG", "photo.jpg", "trailing.", "Tool.app", "entry.desktop", "archive.v2.tar.gz", "ChangeLog", "INSTALL" };
    const QMimeDatabase database;
    for (bool reversed : { false, true }) {
        QStringList order = names;
        if (reversed)
            std::reverse(order.begin(), order.end());
        // A new object for each direction, so that nothing remembered from the first pass can
        // answer in the second.
        FolderItemKinds kinds;
        for (const QString& name : order)
            EXPECT_EQ(kinds.kindOf(name, false), database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment())
                << name.toStdString() << (reversed ? " (reversed)" : "");
        // For a folder the name has no say: "folder.txt" gets the folder description, not that of
        // a text file.
        EXPECT_EQ(kinds.kindOf("folder.txt", true), database.mimeTypeForName("inode/directory").comment());
    }
}

// The sort against a plain rendering of the comparison it makes: attributes read through
// QFileInfo, names collated pair by pair, the kind asked of the type database per item.
TEST(FolderAccessService, SortsTrickyNamesAsAPairwiseComparisonDoes)
{
    const QString folder = freshListingFolder("tricky");
    // Groups of names that are close under collation: numbers by value, case, accents written as
    // one character or two, and signs or spaces in front.
    const QStringList tricky { "file 2.txt", "file 10.txt", "File 1.txt", "file1.txt", "file01.txt", "Éclair.txt", "eclair.txt", "Eclair.txt",
        "Zebra", "zebra.txt", "a.txt", "A.txt", "résumé.pdf", "resume.pdf", QString::fromUtf8("cafe\xcc\x81.txt"), "café.md", "Ångström",
        "angstrom", "10", "9", "Tool.app", "tool", "Ürün", "ß.txt", "ss.txt", "😀 smile.png", " leading space", "_under", "-dash",
        "CMakeLists.txt", "Makefile", "a.tar.gz", "x.C", "x.c", "Folder A", "folder b" };
    // Sizes repeat every five items (0, 3, 6, 9, 12 bytes) and ages every seven (0 to 600 s). Item
    // 7, "Eclair.txt", thus has 6 bytes and the same age as item 0, "file 2.txt".
    for (qsizetype i = 0; i < tricky.size(); ++i) {
        const QString path = folder + "/" + tricky[i];
        if (tricky[i].startsWith("Folder") || tricky[i].startsWith("folder") || tricky[i] == "Tool.app")
            QDir().mkpath(path);
        else
            writeFile(path, QByteArray(int(i % 5) * 3, 'x'));
        // Some dates shared, so the name and the path decide.
        setModified(path, 100 * (i % 7));
    }

    QLocale locale = QLocale::system();
    // The C locale compares by plain character codes, without regard to the case and number
    // settings below. The choice must match the service's own, or the two orders would differ.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const QMimeDatabase database;
    // Stands for a date that is not known. As the smallest value it sorts behind every real date
    // when the newest come first.
    constexpr qint64 past = std::numeric_limits<qint64>::min();
    struct Reference {
        QUrl url;
        QString path;
        QString shown;
        qint64 modified, created, added, size;
        QString kind;
    };
    const auto referenceOf = [&](const QUrl& url) {
        const QFileInfo info(url.toLocalFile());
        // Not every file system records a birth time. Without one, `created` stays at the distant
        // past, while `added` falls back to the time of the last metadata change.
        const qint64 born = info.birthTime().isValid() ? info.birthTime().toMSecsSinceEpoch() : past;
        const QString name = info.fileName();
        // The ending .app is not part of the compared name, so "Tool.app" and "tool" tie. In name
        // order the date then decides: "tool" is 0 s old and "Tool.app" 600 s, so "tool" comes
        // first.
        return Reference { url, info.filePath(), name.endsWith(".app") ? name.chopped(4) : name, info.lastModified().toMSecsSinceEpoch(), born,
            born != past ? born : info.metadataChangeTime().toMSecsSinceEpoch(), info.isDir() ? 0 : info.size(),
            info.isDir() ? database.mimeTypeForName("inode/directory").comment()
                         : database.mimeTypeForFile(info.filePath(), QMimeDatabase::MatchExtension).comment() };
    };
    // Compares instead of subtracting, because a difference with the smallest qint64 could
    // overflow.
    const auto descending = [](qint64 a, qint64 b) { return a > b ? -1 : (a < b ? 1 : 0); };

    const QList<QUrl> listed = FolderAccessService::shared().contents(QUrl::fromLocalFile(folder)).items;
    // Also shows that every name became a file of its own, with none hidden or merged with
    // another.
    ASSERT_EQ(listed.size(), tricky.size());
    QList<QUrl> copied;
    // Rebuilt from text, so these URLs equal the listed ones but share no data with them.
    for (const QUrl& url : listed)
        copied.append(QUrl(url.toString()));
    for (const FolderTileSortMode mode : { FolderTileSortMode::name, FolderTileSortMode::dateModified, FolderTileSortMode::dateCreated,
             FolderTileSortMode::dateAdded, FolderTileSortMode::kind, FolderTileSortMode::size }) {
        std::vector<Reference> expected;
        for (const QUrl& url : listed)
            expected.push_back(referenceOf(url));
        std::stable_sort(expected.begin(), expected.end(), [&](const Reference& a, const Reference& b) {
            int c = 0;
            switch (mode) {
            // Only in this mode does the date come before the path as tie-breaker. The other modes
            // go from their own key to the name and then to the path.
            case FolderTileSortMode::name:
                c = collator.compare(a.shown, b.shown);
                if (c == 0)
                    c = descending(a.modified, b.modified);
                break;
            case FolderTileSortMode::dateModified: c = descending(a.modified, b.modified); break;
            case FolderTileSortMode::dateCreated: c = descending(a.created, b.created); break;
            case FolderTileSortMode::dateAdded: c = descending(a.added, b.added); break;
            case FolderTileSortMode::kind: c = collator.compare(a.kind, b.kind); break;
            case FolderTileSortMode::size: c = descending(a.size, b.size); break;
            }
            if (c == 0 && mode != FolderTileSortMode::name)
                c = collator.compare(a.shown, b.shown);
            // The last resort, by plain character order after splitting accents from letters, so
            // both spellings of é compare alike. In kind order "a.txt" and "A.txt" tie on kind and
            // name, and "A.txt" comes first because A has the lower code.
            if (c == 0 && a.path != b.path) {
                const QString x = a.path.normalized(QString::NormalizationForm_D), y = b.path.normalized(QString::NormalizationForm_D);
                c = x < y ? -1 : (y < x ? 1 : 0);
            }
            return c < 0;
        });
        QList<QUrl> expectedURLs;
        for (const Reference& r : expected)
            expectedURLs.append(r.url);
        const int m = static_cast<int>(mode);
        EXPECT_EQ(fileNamesOf(FolderAccessService::sortedURLs(listed, mode)), fileNamesOf(expectedURLs)) << "mode " << m;
        // Asked again, and for items that are not the listing's own list: the same order.
        EXPECT_EQ(FolderAccessService::sortedURLs(listed, mode), expectedURLs) << "mode " << m << ", again";
        EXPECT_EQ(FolderAccessService::sortedURLs(copied, mode), expectedURLs) << "mode " << m << ", a copy";
    }
}

// An order kept with a listing is not given out for the next listing of the folder.
TEST(FolderAccessService, SortsAFreshListingAgainAfterTheFolderChanged)
{
    const QString folder = freshListingFolder("resorted");
    writeFile(folder + "/b.txt");
    const QUrl url = QUrl::fromLocalFile(folder);
    // Sorting here gives the service the chance to keep an order for the one-file listing, which
    // the second call must not get back.
    EXPECT_EQ(fileNamesOf(FolderAccessService::sortedURLs(FolderAccessService::shared().contents(url).items, FolderTileSortMode::name)),
        QStringList { "b.txt" });
    writeFile(folder + "/a.txt");
    // Nobody watches this folder, so the new file alone does not drop the cached listing. Reaching
    // exactly this age is enough to have it read again; without the step the second call would
    // still see only "b.txt".
    advance(FolderAccessService::staleAfter);
    EXPECT_EQ(fileNamesOf(FolderAccessService::sortedURLs(FolderAccessService::shared().contents(url).items, FolderTileSortMode::name)),
        (QStringList { "a.txt", "b.txt" }));
}
