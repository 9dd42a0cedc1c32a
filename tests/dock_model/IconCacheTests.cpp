/*
 * Tests a bounded image cache that evicts the least recently used entry, and the service that
 * fills it with application icons, file icons and decoded pictures. Tests that fetch icons first
 * install a simulated desktop, and many compare the service's answer with what that desktop's
 * workspace gives for the same path. A missed application icon is only queued by the call, so a
 * test has to run runUntilIdle before it looks at the result. Files that must exist on disk are
 * written to the test's temporary folder.
 */
#include "dock_model/IconCache.h"
#include "dock_model/IconCacheService.h"
#include "platform/GenericIcons.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/FakeDesktopIcons.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QIcon>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace palvo;
using palvo::test::runLoop;
using palvo::test::runUntilIdle;
using palvo::test::temporaryFolder;

namespace {

IconCacheService& icons() { return IconCacheService::shared(); }

QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QUrl writePng(const QString& name, const QImage& image)
{
    const QString path = temporaryFolder() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return QUrl::fromLocalFile(path);
}

QUrl writeText(const QString& name, const QByteArray& text = "hello\n")
{
    return QUrl::fromLocalFile(test::writeFile(temporaryFolder() + QLatin1Char('/') + name, text));
}

// Two applications with different icons, so that a mix-up shows in a comparison. Callers drop the
// returned pointer and reach the desktop through Platform, where install() has registered it.
std::shared_ptr<SimDesktop> desktopWithApps()
{
    return SimDesktopBuilder()
        .installedApp("com.example.mail", "Mail").icon(SimIcon { Qt::blue, "ring", {} })
        .installedApp("com.example.notes", "Notes").icon(SimIcon { Qt::yellow, "star", {} })
        .install();
}

// The expected value comes from the same workspace the service asks, so tests check which path was
// looked up, not what the icon looks like.
QImage workspaceIcon(const QString& path) { return Platform::get<Workspace>().iconForFile(path); }

// The simulated workspace, except that one application is known by an identifier that
// leads to no URL (as a desktop's entry known by a role's identifier): only its picture
// is to be had, through iconForApplication.
class UnlocatedAppWorkspace final : public Workspace {
public:
    UnlocatedAppWorkspace(std::shared_ptr<Workspace> inner, QString identifier, QImage picture)
        : inner_(std::move(inner))
        , identifier_(std::move(identifier))
        , picture_(std::move(picture))
    {
    }

    std::optional<QString> mainBundleIdentifier() const override { return inner_->mainBundleIdentifier(); }
    std::int32_t currentProcessIdentifier() const override { return inner_->currentProcessIdentifier(); }
    QList<RunningApplication> runningApplications() const override { return inner_->runningApplications(); }
    QList<RunningApplication> runningApplications(const QString& id) const override { return inner_->runningApplications(id); }
    std::optional<RunningApplication> runningApplication(std::int32_t pid) const override { return inner_->runningApplication(pid); }
    std::optional<RunningApplication> frontmostApplication() const override { return inner_->frontmostApplication(); }
    bool activate(std::int32_t pid, unsigned options) override { return inner_->activate(pid, options); }
    bool hide(std::int32_t pid) override { return inner_->hide(pid); }
    bool unhide(std::int32_t pid) override { return inner_->unhide(pid); }
    bool terminate(std::int32_t pid) override { return inner_->terminate(pid); }
    bool forceTerminate(std::int32_t pid) override { return inner_->forceTerminate(pid); }
    // Having no URL for the one identifier closes the usual way to an icon, through the bundle's
    // path, and leaves iconForApplication to supply it.
    std::optional<QUrl> urlForApplication(const QString& id) const override
    {
        return id == identifier_ ? std::nullopt : inner_->urlForApplication(id);
    }
    std::optional<QString> bundleIdentifierForBundle(const QUrl& url) const override { return inner_->bundleIdentifierForBundle(url); }
    QImage iconForFile(const QString& path) const override { return inner_->iconForFile(path); }
    // Answers for the one identifier and does not pass others on to inner_, so icons of ordinary
    // applications must come through their URL and unknown applications must end at the fallback.
    std::optional<QImage> iconForApplication(const QString& id) const override
    {
        return id == identifier_ ? std::optional<QImage>(picture_) : std::nullopt;
    }
    void openApplication(const QUrl& url, const OpenConfiguration& configuration, OpenApplicationCompletion completion) override
    {
        inner_->openApplication(url, configuration, std::move(completion));
    }
    void openURLs(const QList<QUrl>& urls, const QUrl& url, const OpenConfiguration& configuration, OpenURLsCompletion completion) override
    {
        inner_->openURLs(urls, url, configuration, std::move(completion));
    }
    bool openURL(const QUrl& url) override { return inner_->openURL(url); }
    void activateFileViewerSelecting(const QList<QUrl>& urls) override { inner_->activateFileViewerSelecting(urls); }
    Cancellable addObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler) override
    {
        return inner_->addObserver(name, std::move(handler));
    }

private:
    std::shared_ptr<Workspace> inner_;
    QString identifier_;
    QImage picture_;
};

} // namespace

// --- The bounded cache -----------------------------------------------------------------

TEST(IconCache, KeepsAtMostItsLimitAndEvictsTheLeastRecentlyUsed)
{
    // A limit of 3 makes each step traceable: after a, b, c and the read of a, the order from
    // oldest use is b, c, a, so storing d drops b and nothing else.
    IconCache cache(3);
    const QImage image = solidImage(1, 1, Qt::red);
    cache.setObject("a", image);
    cache.setObject("b", image);
    cache.setObject("c", image);
    ASSERT_TRUE(cache.object("a")); // "b" is now the least recently used
    cache.setObject("d", image);

    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_TRUE(cache.contains("d"));

    cache.setObject("c", solidImage(1, 1, Qt::green)); // replacing does not evict
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.object("c")->pixelColor(0, 0), QColor(Qt::green));
}

// An entry goes only if its retention marks it as fetchable and the cache alone holds its pixels.
// Of the four, `fetchable` and `reclaimed` meet both conditions, `kept` fails the first and
// `drawn` the second. The default retention is the fetchable one.
TEST(IconCache, ReleasingDropsOnlyFetchablePicturesThatNothingElseHolds)
{
    IconCache cache(8);
    cache.setObject("fetchable", solidImage(4, 4, Qt::red));
    cache.setObject("kept", solidImage(4, 4, Qt::green), IconCache::Retention::untilEvicted);
    cache.setObject("drawn", solidImage(4, 4, Qt::blue));
    // A copy of a QImage shares its pixels with the original, which is what makes this entry count
    // as held elsewhere. The others were stored from temporaries, so only the cache holds them.
    const QImage heldByAView = *cache.object("drawn");
    cache.setObject("reclaimed", solidImage(4, 4, Qt::red), IconCache::Retention::untilEvicted);
    cache.setObject("reclaimed", solidImage(4, 4, Qt::yellow)); // stored again: fetchable now

    cache.releaseFetchable();

    EXPECT_FALSE(cache.contains("fetchable"));
    EXPECT_FALSE(cache.contains("reclaimed"));
    ASSERT_TRUE(cache.contains("kept"));
    EXPECT_EQ(cache.object("kept")->pixelColor(0, 0), QColor(Qt::green));
    ASSERT_TRUE(cache.contains("drawn")) << "dropping a shared picture would free nothing";
    EXPECT_EQ(cache.count(), 2);

    // The order of use survives: "kept" was read last, so a store past the limit evicts "drawn".
    for (int i = 0; i < 7; ++i)
        cache.setObject(QString::number(i), solidImage(1, 1, Qt::red));
    // Two entries remained and seven were stored, one over the limit of 8, so exactly one goes.
    // The contains("drawn") above came after the read of `kept`, so the eviction of `drawn` also
    // shows that contains does not count as a use.
    EXPECT_EQ(cache.count(), 8);
    EXPECT_TRUE(cache.contains("kept"));
    EXPECT_FALSE(cache.contains("drawn"));
}

TEST(IconCache, ManyThreadsAtOnceKeepItConsistent)
{
    IconCache cache(64);
    const QImage image = solidImage(2, 2, Qt::red);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, &image, t] {
            // 7 and 150 share no factor, so 150 rounds in a row take a thread through all 150
            // keys. As 150 divides by 3, a thread's reads always fall on the same 50 keys and its
            // stores on the other 100. Each thread thus stores more than 64 different keys, and
            // however the threads interleave the cache must end exactly full.
            for (int i = 0; i < 2000; ++i) {
                const QString key = QString::number((i * 7 + t) % 150);
                if (i % 3 == 0)
                    cache.object(key);
                else
                    cache.setObject(key, image);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(cache.count(), 64);
}

// --- Keys ----------------------------------------------------------------------------------

TEST(IconCacheService, KeysOfTheThreeFamiliesNeverCollide)
{
    // The prefix keeps the families apart: the same folder gives one path: key and one image: key.
    // Only the path of a URL goes into the key, with its trailing slash kept and spaces left
    // unencoded; scheme and host are left out, as the https case shows.
    struct Case {
        QString key;
        QString expected;
    };
    const QUrl folder = QUrl::fromLocalFile("/Users/me/Downloads/");
    const Case cases[] = {
        { IconCacheService::bundleKey("com.example.mail"), "bundle:com.example.mail" },
        { IconCacheService::pathKey(folder), "path:/Users/me/Downloads/" },
        { IconCacheService::imageKey(folder), "image:/Users/me/Downloads/" },
        { IconCacheService::pathKey(QUrl::fromLocalFile("/tmp/a b.png")), "path:/tmp/a b.png" },
        { IconCacheService::imageKey(QUrl("https://example.com/pic.png")), "image:/pic.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, c.expected);
}

TEST(IconCacheService, TheCacheHoldsAtMost256Images)
{
    desktopWithApps();
    // None of these applications is installed, yet each gets an entry of its own, holding the
    // fallback. With 300 stores and room for 256, 44 entries are evicted, the first one requested
    // among them. An empty completion is allowed and only fills the cache.
    for (int i = 0; i < 300; ++i)
        icons().cachedAppIcon(QStringLiteral("com.example.app%1").arg(i), {});
    runUntilIdle();

    EXPECT_EQ(icons().cache().countLimit(), 256);
    EXPECT_EQ(icons().cache().count(), 256);
    EXPECT_FALSE(icons().cache().contains("bundle:com.example.app0"));
    EXPECT_TRUE(icons().cache().contains("bundle:com.example.app299"));
}

// --- Application icons -------------------------------------------------------------------------

TEST(IconCacheService, AMissedAppIconIsFetchedInTheBackgroundAndCompletesOnTheMainQueue)
{
    desktopWithApps();
    std::optional<QImage> received;
    bool receivedOnMain = false;

    icons().cachedAppIcon("com.example.mail", [&](const QImage& icon) {
        received = icon;
        receivedOnMain = isMainThread();
    });
    EXPECT_FALSE(received) << "a miss never completes inside the call";
    EXPECT_FALSE(icons().cache().contains("bundle:com.example.mail")) << "the workspace is asked in the background job, not in the call";
    EXPECT_EQ(runLoop().pendingJobs(), 1u);

    EXPECT_EQ(runUntilIdle(), 2) << "the background job, then the completion posted to the main queue";
    ASSERT_TRUE(received);
    EXPECT_TRUE(receivedOnMain);
    EXPECT_EQ(*received, workspaceIcon("/Applications/Mail.app"));
    EXPECT_TRUE(icons().cache().contains("bundle:com.example.mail"));

    // A hit completes at once, inside the call, with nothing queued.
    std::optional<QImage> again;
    icons().cachedAppIcon("com.example.mail", [&](const QImage& icon) { again = icon; });
    EXPECT_EQ(again, received);
    EXPECT_EQ(runLoop().pendingJobs(), 0u);
}

// appIcon answers in the call and leaves the cache as it was, whether or not the application is
// found. cachedAppIcon also stores the fallback for an unknown one, so that asking again is a hit.
TEST(IconCacheService, AnUnknownApplicationGetsTheFallbackCachedButAppIconStoresNothing)
{
    desktopWithApps();
    EXPECT_EQ(icons().appIcon("com.example.missing"), IconCacheService::fallbackAppIcon());
    EXPECT_EQ(icons().appIcon("com.example.notes"), workspaceIcon("/Applications/Notes.app"));
    EXPECT_EQ(icons().cache().count(), 0);

    std::optional<QImage> received;
    icons().cachedAppIcon("com.example.missing", [&](const QImage& icon) { received = icon; });
    runUntilIdle();
    ASSERT_TRUE(received);
    // Two null images compare equal, so without this check a missing fallback would pass the
    // comparison that follows.
    EXPECT_FALSE(received->isNull());
    EXPECT_EQ(*received, IconCacheService::fallbackAppIcon());
    EXPECT_TRUE(icons().cache().contains("bundle:com.example.missing"));
}

TEST(IconCacheService, TheFallbackIsTheDesktopsGenericApplicationWhereItHasOne)
{
    desktopWithApps();
    // A desktop without pictures of its own: the drawn application symbol.
    EXPECT_EQ(IconCacheService::fallbackAppIcon(), GenericIcons::application(IconCacheService::largestDrawnPixelSize));
    // The fallback was already asked for above, before this DesktopIcons was installed; the new
    // answer shows that the first one is not kept.
    auto desktop = std::make_shared<test::FakeDesktopIcons>();
    Platform::install<DesktopIcons>(desktop);
    EXPECT_EQ(icons().appIcon("com.example.missing"), desktop->generic);
    std::optional<QImage> received;
    icons().cachedAppIcon("com.example.missing", [&](const QImage& icon) { received = icon; });
    runUntilIdle();
    EXPECT_EQ(received, desktop->generic);
}

TEST(IconCacheService, AnApplicationWithoutAURLShowsThePictureTheWorkspaceKnowsForIt)
{
    desktopWithApps();
    const QImage own = solidImage(300, 300, Qt::magenta);
    // The argument is evaluated before install runs, so find still returns the simulated
    // workspace, and the wrapper goes around that one rather than around itself.
    Platform::install<Workspace>(std::make_shared<UnlocatedAppWorkspace>(Platform::find<Workspace>(), QStringLiteral("org.example.Player"), own));

    // Its own picture, at the largest size a tile is drawn, never the generic one; the
    // others are found as before, and one the workspace knows nothing of is generic.
    const QImage shown = icons().appIcon("org.example.Player");
    EXPECT_EQ(shown.size(), QSize(IconCacheService::largestDrawnPixelSize, IconCacheService::largestDrawnPixelSize));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::magenta));
    EXPECT_EQ(icons().appIcon("com.example.mail"), workspaceIcon("/Applications/Mail.app"));
    EXPECT_EQ(icons().appIcon("com.example.missing"), IconCacheService::fallbackAppIcon());

    std::optional<QImage> received;
    icons().cachedAppIcon("org.example.Player", [&](const QImage& icon) { received = icon; });
    runUntilIdle();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, shown);
    EXPECT_EQ(icons().cachedAppIconNow("org.example.Player"), shown);
}

TEST(IconCacheService, StoreAppIconReplacesAnEarlierIcon)
{
    desktopWithApps();
    icons().cachedAppIcon("com.example.mail", {});
    runUntilIdle();

    // Storing the icon of Notes under Mail's identifier makes the replacement visible. No
    // runUntilIdle follows: storeAppIcon has filled the entry when it returns, so the next call is
    // a hit and completes inside itself.
    icons().storeAppIcon("com.example.mail", QUrl::fromLocalFile("/Applications/Notes.app"));

    std::optional<QImage> received;
    icons().cachedAppIcon("com.example.mail", [&](const QImage& icon) { received = icon; });
    EXPECT_EQ(received, workspaceIcon("/Applications/Notes.app"));
}

// --- File icons and image files ----------------------------------------------------------------

TEST(IconCacheService, FileIconsComeFromTheWorkspaceForBundlesAndMissingFiles)
{
    desktopWithApps();
    EXPECT_EQ(icons().iconForFile(QUrl::fromLocalFile("/Applications/Mail.app")), workspaceIcon("/Applications/Mail.app"));
    EXPECT_EQ(icons().iconForFile(QUrl::fromLocalFile("/nowhere/missing.txt")), workspaceIcon("/nowhere/missing.txt"));
    EXPECT_TRUE(icons().cache().contains("path:/Applications/Mail.app"));
    // The icon of a missing file is kept under its path key like any other, unlike a picture that
    // fails to load, which leaves no entry.
    EXPECT_TRUE(icons().cache().contains("path:/nowhere/missing.txt"));
}

TEST(IconCacheService, AFileOnDiskShowsTheIconThemesPictureOfItsType)
{
    desktopWithApps();
    // A one-icon theme: text files are drawn in red.
    const QString themes = temporaryFolder() + "/icons";
    ASSERT_TRUE(QDir().mkpath(themes + "/palvotest/64x64/mimetypes"));
    QFile index(themes + "/palvotest/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=palvotest\nDirectories=64x64/mimetypes\n\n[64x64/mimetypes]\nSize=64\nType=Fixed\n");
    // Closing writes out the buffered text, so that the whole index is on disk before Qt reads the
    // theme.
    index.close();
    ASSERT_TRUE(solidImage(64, 64, Qt::red).save(themes + "/palvotest/64x64/mimetypes/text-plain.png"));
    // The theme settings belong to the whole process. They are put back before the ASSERT on the
    // icon, which could otherwise leave the test early with them still changed; the ASSERTs on the
    // files come before the settings are touched.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedName = QIcon::themeName();
    QIcon::setThemeSearchPaths({ themes });
    QIcon::setThemeName("palvotest");

    const QImage icon = icons().iconForFile(writeText("notes.txt"));

    QIcon::setThemeName(savedName);
    QIcon::setThemeSearchPaths(savedPaths);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(32, 32), QColor(Qt::red));
}

TEST(IconCacheService, IconAndPictureOfOnePathAreTwoEntries)
{
    desktopWithApps();
    const QUrl png = writePng("picture.png", solidImage(40, 30, Qt::green));

    const auto picture = icons().imageFromFile(png);
    const QImage icon = icons().iconForFile(png);

    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(40, 30));
    EXPECT_EQ(picture->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_NE(icon, *picture);
    EXPECT_EQ(icons().cache().count(), 2);
    EXPECT_EQ(icons().imageFromFile(png), picture);
    EXPECT_EQ(icons().iconForFile(png), icon);
}

TEST(IconCacheService, AFailedImageLoadIsNotCached)
{
    desktopWithApps();
    const QUrl file = writeText("later.png", "not a picture");

    // A failure must leave no entry behind: the same URL is loaded again below, after the file has
    // been replaced by a real PNG, and a remembered failure would hide it.
    EXPECT_FALSE(icons().imageFromFile(file));
    EXPECT_FALSE(icons().cache().contains(IconCacheService::imageKey(file)));

    ASSERT_TRUE(QFile::remove(file.toLocalFile()));
    writePng("later.png", solidImage(8, 8, Qt::blue));
    const auto loaded = icons().imageFromFile(file);
    ASSERT_TRUE(loaded) << "the second call reads the file again";
    EXPECT_EQ(loaded->pixelColor(0, 0), QColor(Qt::blue));

    EXPECT_FALSE(icons().imageFromFile(QUrl("https://example.com/remote.png"))) << "never fetched from the network";
    // Opening a pipe for reading waits for a writer, and none exists here, so an attempt to read
    // it would hang the test.
    EXPECT_FALSE(icons().imageFromFile(QUrl::fromLocalFile(test::makeNamedPipe(temporaryFolder() + "/pipe.png")))) << "a pipe is never opened";
}

TEST(IconCacheService, LargePicturesAreDecodedAtTheLargestDrawnSize)
{
    desktopWithApps();
    const auto picture = icons().imageFromFile(writePng("wide.png", solidImage(1024, 512, Qt::red)));
    ASSERT_TRUE(picture);
    // The longer side is brought to 256 and the other follows in proportion: 1024 by 512 shrinks
    // by 4 to 256 by 128.
    EXPECT_EQ(picture->size(), QSize(256, 128));
}

// Views load an icon a step above the largest size it is drawn at (with a hover's room), so
// that it is never drawn from a picture more than twice too large, and never enlarged.
TEST(IconCacheService, IconsLoadAStepAboveTheirLargestDrawnSize)
{
    // The need is side times ratio, and below the cap the size must be above it, not equal: 64
    // gives 96, not 64, and 48 at ratio 2 needs 96 and gets 128. At the cap equality is accepted:
    // 128 at ratio 2 needs 256 and gets 256.
    struct Case {
        double side;
        double ratio;
        int expected;
    };
    const std::vector<Case> cases {
        { 16, 1, 32 },
        { 48, 1, 64 },
        { 64, 1, 96 },
        { 96, 1, 128 },
        { 128, 1, 192 },
        { 48, 2, 128 },
        { 128, 2, 256 },
        { 300, 1, 256 }, // never above what the cache keeps
        { 48, 0, 64 }, // an unknown ratio counts as 1
    };
    for (const Case& c : cases) {
        const int size = IconCacheService::drawnPixelSize(c.side, c.ratio);
        EXPECT_EQ(size, c.expected) << c.side << " at " << c.ratio;
        // Sizes at the cap are left out, since 300 pixels drawn from 256 are enlarged. max turns
        // the unknown ratio 0 into 1, as the function does. The upper bound may be met exactly: 16
        // gives 32.
        if (size < IconCacheService::largestDrawnPixelSize) {
            EXPECT_GE(size, c.side * std::max(c.ratio, 1.0)) << "never enlarged";
            EXPECT_LE(size, 2 * c.side * std::max(c.ratio, 1.0)) << "never more than twice too large";
        }
    }
}

// What is on disk decides first, and the name only where nothing can be read: album.png is refused
// as a directory, while /nowhere/photo.jpg counts as an image through its extension.
TEST(IconCacheService, IsImageFileFollowsTheTypeOfTheFileOrItsName)
{
    ASSERT_TRUE(QDir().mkpath(temporaryFolder() + "/album.png"));
    const QUrl png = writePng("photo.png", solidImage(4, 4, Qt::red));
    const QUrl text = writeText("notes.txt");
    const QString pipePath = temporaryFolder() + "/stream.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    const QUrl pipe = QUrl::fromLocalFile(pipePath);
    struct Case {
        QUrl url;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        { png, true, "a PNG file" },
        { QUrl::fromLocalFile(temporaryFolder() + "/album.png"), false, "a directory named like an image" },
        { QUrl("https://example.com/photo.png"), false, "another scheme" },
        { QUrl::fromLocalFile("/nowhere/photo.jpg"), true, "an unreadable file named like an image" },
        { QUrl::fromLocalFile("/nowhere/notes.txt"), false, "an unreadable file named like text" },
        { QUrl::fromLocalFile("/nowhere/README"), false, "an unreadable file without an extension" },
        { text, false, "a text file" },
        // Answered without reading: a pipe's reader waits for a writer.
        { pipe, false, "a named pipe named like an image" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconCacheService::isImageFile(c.url), c.expected) << c.what;
}
