/*
 * Runs the launchpad's overlay service on simulated application folders and checks how scans, the
 * stored arrangement and the shown entries fit together. A test first puts applications, a layout
 * or a preference in place, then asks for the shared service, whose first rescan waits in the
 * queue until runUntilIdle() lets it run. Results are compared as short texts: storedLayout()
 * reads what was written to the defaults, entriesText() what the service would show. The scan
 * counter tells a merged or skipped scan from one that merely changed nothing.
 */
#include "dock_model/IconCacheService.h"
#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/Platform.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/launchpad/LaunchpadTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

using namespace palvo;
using namespace palvo::test;

namespace {

// The simulated folders, counting the scans that list them.
class CountingFolders final : public ApplicationFolders {
public:
    QStringList folderPaths() const override { return sim.folderPaths(); }
    // A scan lists several folders, so only the listing of the first path is counted: one scan
    // adds one, however many folders it reads.
    ApplicationFolderListing list(const QString& folderPath) const override
    {
        if (folderPath == folderPaths().first())
            ++scans;
        return sim.list(folderPath);
    }
    Cancellable watch(const QString& folderPath, std::function<void()> changed) override { return sim.watch(folderPath, std::move(changed)); }

    SimApplicationFolders sim;
    mutable std::atomic<int> scans { 0 };
};

// Writes the entries on one line, in order: an application as its bundle identifier, a folder as
// identifier:name=members with commas between the members. A folder named two holding a and c,
// followed by b, gives "virtual:T:two=a,c b". The virtual: part comes from the entry's own folder
// identifier and is not added here.
QString entriesText(const QList<LaunchpadEntry>& entries)
{
    QStringList parts;
    for (const LaunchpadEntry& entry : entries) {
        if (const AppTile* app = entry.app()) {
            parts.append(app->bundleIdentifier);
            continue;
        }
        QStringList members;
        for (const AppTile& tile : entry.folder()->apps)
            members.append(tile.bundleIdentifier);
        parts.append(entry.folder()->identifier + QLatin1Char(':') + entry.folder()->displayName + QLatin1Char('=') + members.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(' '));
}

class LaunchpadOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counting folders go in after the simulated desktop, so they are the ones in force
        // when the service is first asked for. Nothing here touches the service, which leaves a
        // test free to prepare its state first.
        SimDesktopBuilder().install();
        folders = std::make_shared<CountingFolders>();
        Platform::install<ApplicationFolders>(folders);
    }

    void app(const QString& path, const QString& id, const QString& name = {}) { folders->sim.install({ path, id, name }); }
    void storeLayout(const char* text)
    {
        UserDefaults::standard().set(LaunchpadLayoutService::storageKey, PlistValue(layoutFrom(QString::fromUtf8(text)).encode()));
    }
    QString storedLayout()
    {
        // Reads the defaults and not the layout service, so a change that was never written makes
        // the test fail. Undecodable data reads as an empty layout, and generated identifiers are
        // masked since they cannot be known beforehand.
        const auto data = UserDefaults::standard().data(LaunchpadLayoutService::storageKey);
        return data ? withUuidsMasked(textOf(LaunchpadLayout::decode(*data).value_or(LaunchpadLayout {}))) : QStringLiteral("<none>");
    }
    LaunchpadOverlayService& started()
    {
        // shared() leaves the first rescan in the queue; draining it here means callers see its
        // result applied and saved.
        LaunchpadOverlayService& service = LaunchpadOverlayService::shared();
        runUntilIdle();
        return service;
    }

    std::shared_ptr<CountingFolders> folders;
};

TEST_F(LaunchpadOverlay, FirstScanSeedsTheArrangementFromTheFolders)
{
    app("/Applications/Notes.app", "n", "Notes");
    app("/Applications/Mail.app", "m", "Mail");
    app("/Applications/Utilities/Terminal.app", "t", "Terminal");
    app("/Applications/Utilities/Disk Utility.app", "d", "Disk Utility");
    app("/Applications/Games/Chess.app", "c", "Chess");
    LaunchpadOverlayService& service = started();
    EXPECT_EQ(withUuidsMasked(entriesText(service.entries().get())), QStringLiteral("c m n virtual:<uuid>:Utilities=d,t"))
        << "a sub-folder of one application shows that application";
    EXPECT_EQ(storedLayout(), QStringLiteral("c m n <uuid>:Utilities=d,t")) << "the pruning after seeding dissolves one-member folders";
    EXPECT_EQ(service.appDatesByBundleID().get().size(), 5);
    EXPECT_TRUE(service.entries().get().last().id().startsWith(QStringLiteral("folder:virtual:")));
}

// One arrangement before a scan and the two results after it. The layout may keep applications the
// scan did not find: they stay in layoutAfter but cannot be shown, so entriesAfter leaves them
// out.
struct ReconcileCase {
    const char* name;
    const char* stored;
    QStringList installed; // top-level in /Applications
    bool unreadableFolder;
    const char* layoutAfter;
    const char* entriesAfter;
};

class LaunchpadReconcile : public LaunchpadOverlay, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(LaunchpadReconcile, MergesTheScanWithoutLosingTheArrangement)
{
    const ReconcileCase& c = GetParam();
    storeLayout(c.stored);
    for (const QString& id : c.installed)
        app("/Applications/" + id + ".app", id);
    if (c.unreadableFolder)
        folders->sim.setStatus("/System/Applications", ApplicationFolderListing::Status::unreadable);
    LaunchpadOverlayService& service = started();
    EXPECT_EQ(storedLayout(), QString::fromUtf8(c.layoutAfter));
    EXPECT_EQ(withUuidsMasked(entriesText(service.entries().get())), QString::fromUtf8(c.entriesAfter));
}

// In the first row b and n are not installed, which leaves folder F with a alone; it dissolves and
// a takes its place after m. The newcomers c and x are then appended by identifier, not in the
// order they were installed, giving m a c x. A scan that finds nothing prunes nothing.
INSTANTIATE_TEST_SUITE_P(Scans, LaunchpadReconcile,
    ::testing::Values(
        ReconcileCase { "PruneAndAppend", "m F:Work=a,b n", { "x", "a", "m", "c" }, false, "m a c x", "m a c x" },
        ReconcileCase { "FolderKeepsItsInstalledMembers", "F:Work=a,b,c m", { "m", "c", "a" }, false, "F:Work=a,c m", "virtual:F:Work=a,c m" },
        ReconcileCase { "EmptyScanKeepsEverything", "m F:Work=a,b n", {}, false, "m F:Work=a,b n", "" },
        ReconcileCase { "UnreadableFolderKeepsWhatItCannotSee", "m F:Work=a,b n", { "m", "x" }, true, "m F:Work=a,b n x", "m x" },
        ReconcileCase { "NothingStoredIsSeeded", "", { "b", "a" }, false, "a b", "a b" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchpadOverlay, EntriesFollowTheArrangementsFolders)
{
    const QHash<QString, AppTile> apps {
        { "a", AppTile { "a", "A", {} } }, { "b", AppTile { "b", "B", {} } }, { "c", AppTile { "c", "C", {} } } };
    // Against a, b and c: gone has no tile, E has no member left and disappears, O is left with b
    // and becomes it, T loses y and stays a folder. The loose a and b follow although both were
    // already placed.
    const LaunchpadLayout layout = layoutFrom("gone E:none=x,y O:one=x,b T:two=a,y,c a b");
    EXPECT_EQ(entriesText(LaunchpadOverlayService::buildEntries(layout, apps)), QStringLiteral("b virtual:T:two=a,c a b"))
        << "uninstalled apps vanish; a one-member folder is its app; duplicates stay";
    const QList<LaunchpadEntry> entries = LaunchpadOverlayService::buildEntries(layoutFrom("T:two=a,c"), apps);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().id(), QStringLiteral("folder:virtual:T"));
    EXPECT_EQ(entries.first().folder()->displayMode, AppFolderTileDisplayMode::grid);
    EXPECT_EQ(entries.first().folder()->contentViewMode, FolderTileContentViewMode::grid);
    EXPECT_EQ(LaunchpadEntry(apps.value("a")).id(), QStringLiteral("app:a"));
}

TEST_F(LaunchpadOverlay, PresentingBeforeTheFirstScanScansAtOnce)
{
    app("/Applications/Mail.app", "m");
    LaunchpadOverlayService& service = LaunchpadOverlayService::shared(); // its rescan is still queued
    int told = 0;
    Cancellable token = service.isPresented().publisher().dropFirst().sink([&](const bool&) { ++told; });
    // The queue has not been run since the service was asked for, so the entries checked below
    // come from a scan made inside this call.
    service.present();
    EXPECT_TRUE(service.isPresented().get());
    EXPECT_EQ(entriesText(service.entries().get()), QStringLiteral("m"));
    service.present();
    EXPECT_EQ(told, 2) << "each present assigns";
    runUntilIdle();
    EXPECT_EQ(entriesText(service.entries().get()), QStringLiteral("m")) << "the later rescan applies the same";
    EXPECT_TRUE(service.isPresented().get());
}

TEST_F(LaunchpadOverlay, PresentingWhileDisabledStaysHiddenAndScansNothing)
{
    app("/Applications/Mail.app", "m");
    PalvoPreferences::shared().enablesLaunchpadOverlay.set(false);
    LaunchpadOverlayService& service = LaunchpadOverlayService::shared();
    // Taken once the service exists and with the queue not yet run, so the comparison covers
    // present() alone.
    const int scansBefore = folders->scans;
    service.present();
    EXPECT_FALSE(service.isPresented().get());
    EXPECT_TRUE(service.entries().get().isEmpty());
    EXPECT_EQ(folders->scans, scansBefore);
}

TEST_F(LaunchpadOverlay, ABurstOfInstallsIsOneRescanHalfASecondAfterTheLast)
{
    app("/Applications/Mail.app", "m");
    LaunchpadOverlayService& service = started();
    ASSERT_EQ(folders->scans, 1);
    // Taking this install as 0 s, the second comes at 0.3 s and the check at 0.7 s. A wait counted
    // from the first would have ended at 0.5 s and scanned already; counted from the second it
    // ends at 0.8 s, before the next check at 0.85 s.
    app("/Applications/Zulu.app", "z.zulu");
    runUntilIdle();
    advance(0.3);
    app("/Applications/Alpha.app", "a.alpha");
    runUntilIdle();
    advance(0.4);
    runUntilIdle();
    EXPECT_EQ(folders->scans, 1) << "the wait restarted with the second install";
    advance(0.15);
    runUntilIdle();
    EXPECT_EQ(folders->scans, 2);
    EXPECT_EQ(entriesText(service.entries().get()), QStringLiteral("m a.alpha z.zulu")) << "appended in the order of their identifiers";
    app("/Applications/Utilities/Deep.app", "d");
    runUntilIdle();
    advance(1.0);
    runUntilIdle();
    EXPECT_EQ(folders->scans, 2) << "a change inside a sub-folder is not watched";
}

TEST_F(LaunchpadOverlay, AFolderMissingAtStartIsNeverWatched)
{
    folders->sim.setStatus(SimApplicationFolders::homeApplicationsPath(), ApplicationFolderListing::Status::missing);
    started();
    EXPECT_EQ(folders->sim.watcherCount(SimApplicationFolders::homeApplicationsPath()), 0);
    // The folder that exists shows that watching works at all, so the zero above means something.
    EXPECT_EQ(folders->sim.watcherCount("/Applications"), 1);
}

TEST_F(LaunchpadOverlay, EachEditRebuildsTheEntriesOnceHoweverManyScansWereApplied)
{
    app("/Applications/Mail.app", "m");
    app("/Applications/Notes.app", "n");
    LaunchpadOverlayService& service = started();
    for (int i = 0; i < 3; ++i) {
        // Each rescan is drained before the next is asked for; otherwise the three could merge and
        // the count below would not reach 4, the first scan included.
        service.scheduleRescan(0);
        runUntilIdle();
    }
    ASSERT_EQ(folders->scans, 4);
    // Rebuilds caused by the scans are subtracted. If each applied scan left another listener on
    // the layout, the one move below would count several rebuilds.
    const int before = service.layoutRebuildCount();
    LaunchpadLayoutService::shared().moveItem("app:n", 0);
    runUntilIdle();
    EXPECT_EQ(service.layoutRebuildCount() - before, 1);
    EXPECT_EQ(entriesText(service.entries().get()), QStringLiteral("n m"));
}

TEST_F(LaunchpadOverlay, WallpaperLuminanceFollowsOnlyTheLatestPicture)
{
    auto picture = [](const char* name, QColor color) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        const QString path = temporaryFolder() + "/" + name + ".png";
        image.save(path);
        return QUrl::fromLocalFile(path);
    };
    // A failed measurement becomes -1, outside the range of luminance, and cannot pass for black.
    EXPECT_DOUBLE_EQ(LaunchpadOverlayService::averageLuminance(picture("white", Qt::white).toLocalFile()).value_or(-1), 1.0);
    EXPECT_DOUBLE_EQ(LaunchpadOverlayService::averageLuminance(picture("black", Qt::black).toLocalFile()).value_or(-1), 0.0);
    // Full green with no red or blue leaves just the weight of green in Rec. 709 luminance: 0.2126
    // × 0 + 0.7152 × 1 + 0.0722 × 0.
    EXPECT_NEAR(LaunchpadOverlayService::averageLuminance(picture("green", QColor(0, 255, 0)).toLocalFile()).value_or(-1), 0.7152, 1e-9);
    EXPECT_FALSE(LaunchpadOverlayService::averageLuminance(temporaryFolder() + "/none.png").has_value());
    // The desktop's settings may name anything: a pipe is never opened.
    EXPECT_FALSE(LaunchpadOverlayService::averageLuminance(test::makeNamedPipe(temporaryFolder() + "/pipe.png")).has_value());

    LaunchpadOverlayService& service = started();
    QList<double> delivered;
    Cancellable token = service.wallpaperLuminance().publisher().dropFirst().sink([&](const double& value) { delivered.append(value); });
    service.setWallpaperURL(picture("white", Qt::white));
    // Set before the queue runs, so the white picture is replaced while its result is still
    // outstanding.
    service.setWallpaperURL(picture("green", QColor(0, 255, 0)));
    runUntilIdle();
    ASSERT_EQ(delivered.size(), 1) << "the white picture's value is never delivered";
    EXPECT_NEAR(delivered.first(), 0.7152, 1e-9);
    service.setWallpaperURL(picture("green", QColor(0, 255, 0)));
    runUntilIdle();
    EXPECT_EQ(delivered.size(), 1) << "the same picture again computes nothing";
    service.setWallpaperURL(std::nullopt);
    runUntilIdle();
    EXPECT_EQ(service.wallpaperLuminance().get(), 0.0);
    // The value is 0 already, so this shows that an unreadable picture puts nothing else in its
    // place.
    service.setWallpaperURL(QUrl::fromLocalFile(temporaryFolder() + "/missing.png"));
    runUntilIdle();
    EXPECT_EQ(service.wallpaperLuminance().get(), 0.0);
}

} // namespace

TEST_F(LaunchpadOverlay, TheGridsIconsAreLoadedAheadAtTheSizeTheGridDrawsThem)
{
    app("/Applications/Notes.app", "n", "Notes");
    app("/Applications/Mail.app", "m", "Mail");
    started();
    const int drawn = LaunchpadOverlayService::preparedIconPixelSize();
    ASSERT_GT(drawn, 0);
    ASSERT_LT(drawn, IconCacheService::largestDrawnPixelSize) << "the fixture's screen draws the grid's icons below a tile's largest size";
    IconCache& cache = IconCacheService::shared().cache();
    for (const QString& id : { QStringLiteral("n"), QStringLiteral("m") }) {
        SCOPED_TRACE(id.toStdString());
        const std::optional<QImage> prepared = cache.object(IconCacheService::fittedBundleKey(id, drawn));
        ASSERT_TRUE(prepared && !prepared->isNull());
        EXPECT_LE(std::max(prepared->width(), prepared->height()), drawn);
        EXPECT_FALSE(cache.contains(IconCacheService::bundleKey(id))) << "nothing waits at a magnified tile's size";
        // The grid's request at its size is answered at once; a larger one is fetched.
        EXPECT_EQ(LaunchpadIconProvider::immediateAppIcon(id, {}, QSize(drawn, drawn)), prepared);
        // One pixel more is a miss: the prepared image is not enlarged to answer, and the caller
        // gets no image yet.
        EXPECT_EQ(LaunchpadIconProvider::immediateAppIcon(id, {}, QSize(drawn + 1, drawn + 1)), std::nullopt);
    }
}
