#include "folders/FolderAccessService.h"
#include "foundation/ObservationBridge.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WithoutPrivileges.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace palvo;
using namespace palvo::test;

namespace {

FolderAccessService& service() { return FolderAccessService::shared(); }

QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }

// A file whose modification time lies `secondsAgo` in the past.
QString fileAged(const QString& path, int secondsAgo, const QByteArray& contents = "x")
{
    writeFile(path, contents);
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    utimbuf times { when, when };
    EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    return path;
}

QStringList names(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        out << QFileInfo(u.toLocalFile()).fileName();
    return out;
}

QString freshFolder(const QString& name)
{
    const QString path = temporaryFolder() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace

TEST(FolderAccessService, ListsVisibleItemsNewestFirstAndReportsWhatCannotBeListed)
{
    const QString folder = freshFolder("listing");
    fileAged(folder + "/old.txt", 300);
    fileAged(folder + "/new.txt", 10);
    fileAged(folder + "/.hidden", 1);
    QDir().mkpath(folder + "/Tool.app/Contents");
    fileAged(folder + "/Tool.app/Contents/inner", 1);
    ::utime(QFile::encodeName(folder + "/Tool.app").constData(), nullptr);
    QFile::link(folder + "/missing-target", folder + "/broken link");

    const FolderContentsSnapshot snapshot = service().contents(url(folder));
    ASSERT_FALSE(snapshot.isUnreadable());
    // A bundle is one item; hidden files never appear; a dangling link is still an item.
    EXPECT_TRUE(names(snapshot.items).contains("Tool.app"));
    EXPECT_TRUE(names(snapshot.items).contains("broken link"));
    EXPECT_FALSE(names(snapshot.items).contains(".hidden"));
    EXPECT_FALSE(names(snapshot.items).contains("inner"));
    EXPECT_LT(names(snapshot.items).indexOf("new.txt"), names(snapshot.items).indexOf("old.txt"));

    // Cases that cannot be listed are reported as such, never as an empty folder, and
    // leave no cache entry (a folder the user may not read: below, without privileges).
    const QString file = fileAged(temporaryFolder() + "/plain.txt", 1);
    struct Case {
        const char* what;
        QString path;
    } cases[] = { { "a regular file", file }, { "a vanished folder", temporaryFolder() + "/gone" } };
    for (const Case& c : cases) {
        EXPECT_TRUE(service().contents(url(c.path)).isUnreadable()) << c.what;
        EXPECT_FALSE(service().hasCachedListing(url(c.path))) << c.what;
    }

    const QString empty = freshFolder("only-hidden");
    writeFile(empty + "/.DS_Store");
    EXPECT_EQ(service().contents(url(empty)), FolderContentsSnapshot::loaded({}));
    EXPECT_TRUE(service().hasCachedListing(url(empty)));
}

TEST(FolderAccessServiceWithoutPrivileges, AFolderTheUserMayNotReadOrSearchIsUnreadableNotEmpty)
{
    PALVO_REQUIRE_PERMISSIONS_BIND();
    struct Case {
        const char* what;
        mode_t mode;
    } cases[] = { { "no access at all", 0 }, { "no read right", 0311 }, { "no search right", 0644 } };
    for (const Case& c : cases) {
        const QString locked = freshFolder(QStringLiteral("locked-%1").arg(c.mode, 0, 8));
        fileAged(locked + "/inside.txt", 1);
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), c.mode), 0);
        EXPECT_TRUE(service().contents(url(locked)).isUnreadable()) << c.what;
        EXPECT_FALSE(service().hasCachedListing(url(locked))) << c.what;
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        // Readable again, it lists what it holds: the refusal was not remembered.
        EXPECT_EQ(names(service().contents(url(locked)).items), QStringList { "inside.txt" }) << c.what;
    }
}

TEST(FolderAccessServiceWithoutPrivileges, AFolderTheUserMayNotReadIsLeftUnwatchedWithoutALogLineUntilItMayBeRead)
{
    PALVO_REQUIRE_PERMISSIONS_BIND();
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings << message;
    });
    const QString locked = freshFolder("locked-watch");
    ::chmod(QFile::encodeName(locked).constData(), 0311);
    service().watch(url(locked), "face");
    EXPECT_EQ(service().watchedFolderCount(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    service().watch(url(locked), "face");
    EXPECT_EQ(service().watchedFolderCount(), 1) << "the next watch tries again";
    qInstallMessageHandler(previous);
}

TEST(FolderAccessService, ServesOneListingFor15SecondsAndSharesItAcrossSpellings)
{
    const QString folder = freshFolder("cache");
    fileAged(folder + "/a.txt", 100);
    ASSERT_EQ(names(service().contents(url(folder)).items), QStringList { "a.txt" });

    fileAged(folder + "/b.txt", 5);
    advance(14.9);
    // Unwatched, the change is not seen while the listing is fresh, also through
    // another spelling of the folder's path.
    EXPECT_EQ(names(service().contents(url(folder + "/sub/../.")).items), QStringList { "a.txt" });
    advance(0.1);
    // Exactly 15 s old: read again.
    EXPECT_EQ(names(service().contents(url(folder)).items), (QStringList { "b.txt", "a.txt" }));
}

TEST(FolderAccessService, WatchesOnceForEveryOwnerUntilTheLastOneStops)
{
    const QString folder = freshFolder("owners");
    const QUrl a = url(folder);
    const QUrl b = url(folder + "/./x/..");

    service().watch(a, "face-1");
    service().watch(b, "face-1"); // same owner again: nothing more
    service().watch(a, "popover");
    EXPECT_EQ(service().watchedFolderCount(), 1);
    EXPECT_EQ(service().watchOwners(a), (QSet<QString> { "face-1", "popover" }));

    service().unwatch(a, "never-watched");
    service().unwatch(b, "face-1");
    EXPECT_EQ(service().watchOwners(a), QSet<QString> { "popover" });
    service().unwatch(a, "popover");
    EXPECT_EQ(service().watchedFolderCount(), 0);

    // A folder that cannot be opened stores nothing; its unwatch does nothing.
    service().watch(url(temporaryFolder() + "/missing"), "face");
    EXPECT_EQ(service().watchedFolderCount(), 0);
    service().unwatch(url(temporaryFolder() + "/missing"), "face");
}

TEST(FolderAccessService, AChangeOfAWatchedFolderDropsItsListingAndRaisesTheTokenOnce)
{
    const QString folder = freshFolder("events");
    fileAged(folder + "/a.txt", 100);
    service().contents(url(folder));
    service().watch(url(folder), "face");

    int reloads = 0;
    Cancellable observation = ObservationBridge::observe([&] {
        (void)service().changeToken();
        ++reloads;
    });
    const quint64 before = service().changeToken();
    service().folderDidChange(url(folder));
    EXPECT_EQ(service().changeToken(), before + 1);
    EXPECT_FALSE(service().hasCachedListing(url(folder)));
    runUntilIdle();
    EXPECT_EQ(reloads, 2);

    // Events of folders nobody watches are ignored.
    service().folderDidChange(url(temporaryFolder()));
    EXPECT_EQ(service().changeToken(), before + 1);

    // A real file created in the folder reaches the service through the system's watch,
    // and the next listing holds it without waiting for the cache to go stale.
    service().contents(url(folder));
    writeFile(folder + "/new.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return service().changeToken() > before + 1; }, 5000));
    EXPECT_TRUE(names(service().contents(url(folder)).items).contains("new.txt"));
    service().unwatch(url(folder), "face");
}

TEST(FolderAccessService, SortsByEveryModeWithNameAndPathAsTieBreakers)
{
    const QString folder = freshFolder("sorting");
    fileAged(folder + "/file 10.txt", 50, "1234567890");
    fileAged(folder + "/file 2.txt", 40, "12");
    fileAged(folder + "/Alpha.png", 30, "123456");
    QDir().mkpath(folder + "/zeta folder");
    QDir().mkpath(folder + "/beta folder");
    const qint64 old = QDateTime::currentSecsSinceEpoch() - 1000;
    utimbuf times { old, old };
    ::utime(QFile::encodeName(folder + "/zeta folder").constData(), &times);
    ::utime(QFile::encodeName(folder + "/beta folder").constData(), &times);

    const QList<QUrl> listed = service().contents(url(folder)).items;
    struct Case {
        FolderTileSortMode mode;
        QStringList expected;
    } cases[] = {
        // Numbers by value; case does not matter.
        { FolderTileSortMode::name, { "Alpha.png", "beta folder", "file 2.txt", "file 10.txt", "zeta folder" } },
        // Newest first; equal dates by name.
        { FolderTileSortMode::dateModified, { "Alpha.png", "file 2.txt", "file 10.txt", "beta folder", "zeta folder" } },
        // Largest first; every folder (size 0) after the files, folders by name.
        { FolderTileSortMode::size, { "file 10.txt", "Alpha.png", "file 2.txt", "beta folder", "zeta folder" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(FolderAccessService::sortedURLs(listed, c.mode)), c.expected) << static_cast<int>(c.mode);

    // Kind: by the type's description, then by name; folders share one kind.
    const QStringList byKind = names(FolderAccessService::sortedURLs(listed, FolderTileSortMode::kind));
    EXPECT_EQ(byKind.indexOf("file 2.txt") + 1, byKind.indexOf("file 10.txt"));
    EXPECT_EQ(byKind.indexOf("beta folder") + 1, byKind.indexOf("zeta folder"));

    // Items whose attributes cannot be read (gone since the listing) sort as the
    // distant past: after every real date, by name among themselves.
    const QList<QUrl> withGone = listed + QList<QUrl> { url(folder + "/gone b"), url(folder + "/gone a") };
    const QStringList byDate = names(FolderAccessService::sortedURLs(withGone, FolderTileSortMode::dateCreated));
    EXPECT_EQ(byDate.mid(5), (QStringList { "gone a", "gone b" }));
    // Identical names in two folders fall to the path.
    const QString other = freshFolder("sorting-other");
    fileAged(other + "/same.txt", 10);
    fileAged(folder + "/same.txt", 10);
    // ("sorting-other" before "sorting/": plain character order).
    const QList<QUrl> same = { url(folder + "/same.txt"), url(other + "/same.txt") };
    EXPECT_EQ(FolderAccessService::sortedURLs(same, FolderTileSortMode::size), (QList<QUrl> { same[1], same[0] }));
}

// An item whose attributes cannot be read (a link to nothing, an item gone since it was
// listed) has no kind, whatever its name: in kind order it comes before every item with
// one, by name among its like.
TEST(FolderAccessService, InKindOrderItemsWithoutAKindComeFirst)
{
    const QString folder = freshFolder("kinds");
    fileAged(folder + "/a.txt", 30);
    fileAged(folder + "/b.png", 20);
    ASSERT_TRUE(QFile::link(folder + "/missing-target.txt", folder + "/z link.txt"));
    const QList<QUrl> listed = service().contents(url(folder)).items;
    ASSERT_EQ(listed.size(), 3);

    const struct {
        const char* what;
        QList<QUrl> urls;
        QStringList first;
    } cases[] = {
        { "the listing as given out", listed, { "z link.txt" } },
        { "items looked at one by one", { url(folder + "/a.txt"), url(folder + "/gone.txt"), url(folder + "/b.png"), url(folder + "/z link.txt") },
            { "gone.txt", "z link.txt" } },
    };
    for (const auto& c : cases) {
        const QStringList byKind = names(FolderAccessService::sortedURLs(c.urls, FolderTileSortMode::kind));
        EXPECT_EQ(byKind.mid(0, c.first.size()), c.first) << c.what << ": " << byKind.join(", ").toStdString();
    }
}
