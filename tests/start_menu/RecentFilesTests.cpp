/*
 * Covers the recent files list in two layers. The reader, readRecentItems, gets documents built in
 * memory by bookmark() and xbel(), while RecentFilesService is pointed at a file in a temporary
 * folder that the test writes, spoils and removes between refreshes. The service reads in the
 * background, so the fixture compares its count of completed reads to be sure a refresh has taken
 * effect. A file that can't be read as a list keeps the last good one; a missing file means an
 * empty list.
 */
#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/sim/SimPowerCommands.h"
#include "start_menu/RecentFilesService.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The address goes into the attribute as it is, so callers pass text that is already
// percent-encoded and needs no XML escaping.
QByteArray bookmark(const QString& href, const QString& modified, const QString& visited = {})
{
    QString line = QStringLiteral("  <bookmark href=\"%1\" added=\"2026-01-01T00:00:00Z\" modified=\"%2\"").arg(href, modified);
    // Without a visit time the attribute is left out altogether, not written empty, so the reader
    // has only the modified stamp to go by.
    if (!visited.isEmpty())
        line += QStringLiteral(" visited=\"%1\"").arg(visited);
    return (line + QStringLiteral("><info/></bookmark>\n")).toUtf8();
}

QByteArray xbel(const QByteArray& bookmarks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
        + bookmarks + "</xbel>\n";
}

QStringList paths(const QList<QUrl>& urls)
{
    QStringList list;
    // toLocalFile also decodes percent escapes, so expected lists hold plain paths.
    for (const QUrl& url : urls)
        list << url.toLocalFile();
    return list;
}

struct ReadCase {
    const char* name;
    QByteArray document;
    int limit;
    QStringList expected;
    // Whether an error text is expected. An empty but well-formed document yields no addresses and
    // no error, a malformed one no addresses and an error.
    bool fails;
};

TEST(RecentItemsReader, ReadsLocalFilesNewestFirstAndRejectsMalformedDocuments)
{
    // In the first row b.pdf has the oldest modified stamp, 1 February, but was visited on 1
    // April, so it leads c.odt of 15 March and a.txt of 1 March. The truncated row is cut at 150
    // bytes, which falls inside its only bookmark tag.
    const ReadCase cases[] = {
        { "newest first by the later stamp",
            xbel(bookmark("file:///home/u/a.txt", "2026-03-01T10:00:00Z") + bookmark("file:///home/u/b.pdf", "2026-02-01T10:00:00Z", "2026-04-01T10:00:00Z")
                + bookmark("file:///home/u/c.odt", "2026-03-15T10:00:00.123456Z")),
            50, { "/home/u/b.pdf", "/home/u/c.odt", "/home/u/a.txt" }, false },
        { "other schemes and relative addresses are skipped",
            xbel(bookmark("https://example.org/x.html", "2026-05-01T00:00:00Z") + bookmark("trash:///old.txt", "2026-05-01T00:00:00Z")
                + bookmark("recent:///", "2026-05-01T00:00:00Z") + bookmark("notes.txt", "2026-05-01T00:00:00Z")
                + bookmark("file:///home/u/kept.txt", "2026-01-01T00:00:00Z")),
            50, { "/home/u/kept.txt" }, false },
        { "escaped names decode",
            xbel(bookmark("file:///home/u/My%20Report%20%C3%A9.pdf", "2026-01-01T00:00:00Z")), 50, { QString::fromUtf8("/home/u/My Report é.pdf") }, false },
        { "the limit keeps the newest", xbel(bookmark("file:///1", "2026-01-01T00:00:00Z") + bookmark("file:///2", "2026-01-03T00:00:00Z")
                + bookmark("file:///3", "2026-01-02T00:00:00Z")),
            2, { "/2", "/3" }, false },
        { "a repeated address counts once", xbel(bookmark("file:///d", "2026-01-02T00:00:00Z") + bookmark("file:///d", "2026-01-01T00:00:00Z")), 50, { "/d" }, false },
        { "an empty list", xbel(""), 50, {}, false },
        { "truncated document", xbel(bookmark("file:///x", "2026-01-01T00:00:00Z")).left(150), 50, {}, true },
        { "not XML", "this is not a bookmark file", 50, {}, true },
        { "mismatched tags", "<xbel><bookmark href=\"file:///x\"></xbel>", 50, {}, true },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RecentItemsRead read = readRecentItems(c.document, c.limit);
        EXPECT_EQ(paths(read.urls), c.expected);
        EXPECT_EQ(!read.error.isEmpty(), c.fails);
    }
}

TEST(RecentItemsReader, KeepsAtMostFiftyOfALongList)
{
    QByteArray bookmarks;
    // Stamps one second apart make a higher number a newer file.
    for (int i = 0; i < 70; ++i)
        bookmarks += bookmark(QStringLiteral("file:///f%1").arg(i), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate));
    const RecentItemsRead read = readRecentItems(xbel(bookmarks), RecentFilesService::capacity);
    ASSERT_EQ(read.urls.size(), 50);
    // Fifty of the seventy remain, f69 down to f20, although the document lists them oldest first.
    EXPECT_EQ(read.urls.front().toLocalFile(), "/f69");
    EXPECT_EQ(read.urls.back().toLocalFile(), "/f20");
}

class RecentFilesServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = temporaryFolder() + "/recently-used.xbel";
        // Installed before a test first asks for the shared service. The file itself doesn't exist
        // until write() is called.
        Platform::install<RecentItemsFile>(std::make_shared<SimRecentItemsFile>(path));
    }
    void write(const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The content is flushed when the QFile closes at the end of this function, so a refresh
        // that follows sees all of it.
        file.write(content);
    }
    // Refreshes and waits until the background read has been applied.
    void refreshAndWait()
    {
        RecentFilesService& service = RecentFilesService::shared();
        // Taken before the refresh. Without the check for a higher count, expectations that the
        // list is unchanged would pass even if nothing had been read.
        const int before = service.completedReads();
        service.refresh();
        runUntilIdle();
        ASSERT_GT(service.completedReads(), before);
    }
    QString path;
};

TEST_F(RecentFilesServiceTest, PublishesChangesOnlyAndKeepsTheLastGoodListOverABadFile)
{
    write(xbel(bookmark("file:///home/u/a.txt", "2026-01-01T00:00:00Z")));
    RecentFilesService& service = RecentFilesService::shared();
    int published = 0;
    auto token = service.recentURLs().publisher().sink([&](const QList<QUrl>&) { ++published; });
    refreshAndWait();
    EXPECT_EQ(paths(service.recentURLs().get()), QStringList { "/home/u/a.txt" });

    // Forgets the first list's publication, and any value delivered on subscribing, so that only
    // the second read counts.
    published = 0;
    refreshAndWait();
    EXPECT_EQ(published, 0) << "the same list is not published again";

    write("<xbel><bookmark");
    refreshAndWait();
    EXPECT_EQ(paths(service.recentURLs().get()), QStringList { "/home/u/a.txt" }) << "a torn file loses nothing";

    // A pipe or a device in its place is never opened (a pipe would hold the reading
    // queue for good, a device fill the memory), and loses nothing either.
    for (const char* replacement : { "pipe", "device" }) {
        // A new capture for each round, so that the single line expected below belongs to this
        // replacement alone.
        LogCapture logs;
        // Clears the regular file, or the pipe of the round before, because the next item is made
        // under the same name. The device is only linked there, so the path has to be judged by
        // what it leads to.
        QFile::remove(path);
        if (QByteArrayView(replacement) == "pipe")
            test::makeNamedPipe(path);
        else
            QFile::link("/dev/zero", path);
        refreshAndWait();
        EXPECT_EQ(paths(service.recentURLs().get()), QStringList { "/home/u/a.txt" }) << replacement;
        const QStringList lines = logs.messages("RecentFiles");
        ASSERT_EQ(lines.size(), 1) << replacement;
        EXPECT_TRUE(lines.front().contains(path + " is not a regular file")) << lines.front().toStdString();
    }
    // Takes the link away first; otherwise write() would follow it and write into /dev/zero.
    QFile::remove(path);

    // After the failed reads a good file must be picked up again, with the newer b.txt in front.
    write(xbel(bookmark("file:///home/u/a.txt", "2026-01-01T00:00:00Z") + bookmark("file:///home/u/b.txt", "2026-02-01T00:00:00Z")));
    refreshAndWait();
    EXPECT_EQ(paths(service.recentURLs().get()), (QStringList { "/home/u/b.txt", "/home/u/a.txt" }));

    // Unlike the bad files above, a missing one does clear the list.
    QFile::remove(path);
    refreshAndWait();
    EXPECT_TRUE(service.recentURLs().get().isEmpty()) << "a removed list is an empty one";
}

} // namespace
