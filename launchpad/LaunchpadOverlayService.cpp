/*
 * Keeps the launchpad's cells in step with two sources, the applications found on disk and the
 * stored arrangement. A folder change or a request leads through a cancellable wait to a scan on
 * the serial queue, and its result returns to the main thread, where applyScan reconciles the
 * arrangement and publishes the cells. Later edits of the arrangement rebuild the cells from the
 * tiles of the last scan, without scanning again. The wallpaper's luminance follows a similar path
 * on its own queue. Background results reach the service through weak pointers to self_, so they
 * are dropped once it is gone.
 */
#include "launchpad/LaunchpadOverlayService.h"

#include "dock_model/IconCacheService.h"
#include "foundation/ObservationBridge.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "platform/ApplicationFolders.h"
#include "platform/Platform.h"
#include "platform/PictureFiles.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/GlassBackdrop.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace palvo {

QString LaunchpadEntry::id() const
{
    // The prefixes keep an application and a folder with equal identifiers apart. A layout folder
    // with id "7" has the tile identifier "virtual:7" and so the entry id "folder:virtual:7".
    if (const AppTile* tile = app())
        return QStringLiteral("app:") + tile->bundleIdentifier;
    return QStringLiteral("folder:") + folder()->identifier;
}

LaunchpadOverlayService::LaunchpadOverlayService()
{
    assertMainThread("LaunchpadOverlayService::shared");
    startWatchingApplicationFolders();
    observeWallpaper();
    // A delay of 0 skips the timer, so the first scan is queued before the constructor returns.
    scheduleRescan(0.0);
}

LaunchpadOverlayService::~LaunchpadOverlayService()
{
    // A job still waiting in the queue sees the flag and returns without scanning.
    if (pendingRescan_)
        *pendingRescan_ = true;
}

namespace {

QString ownBundleIdentifier()
{
    if (auto workspace = Platform::find<Workspace>())
        return workspace->mainBundleIdentifier().value_or(QString());
    return {};
}

LaunchpadScan scanWith(const std::shared_ptr<ApplicationFolders>& folders, const QString& own)
{
    // An absent folder service must not look like a machine without applications: the incomplete
    // mark keeps applyScan from pruning the arrangement.
    if (!folders) {
        LaunchpadScan none;
        none.isComplete = false;
        return none;
    }
    return LaunchpadScan::scan(*folders, own);
}

} // namespace

LaunchpadScan LaunchpadOverlayService::scanApplications()
{
    return scanWith(Platform::find<ApplicationFolders>(), ownBundleIdentifier());
}

void LaunchpadOverlayService::present()
{
    if (!PalvoPreferences::shared().enablesLaunchpadOverlay.peek()) {
        isPresented_.set(false);
        return;
    }
    // The first background scan may not have arrived yet. This one runs on the main thread and is
    // applied before isPresented_ turns true, so observers of that change already find the cells.
    if (entries_.get().isEmpty())
        applyScan(scanApplications());
    isPresented_.set(true);
}

void LaunchpadOverlayService::scheduleRescan(double delay)
{
    // The flag stops a request already handed to the queue, the timer's cancellation one that is
    // still waiting. With a delay of 0.5 s, changes at 0, 0.2 and 0.4 s lead to one scan at about
    // 0.9 s.
    if (pendingRescan_)
        *pendingRescan_ = true;
    pendingRescanTimer_.cancel();
    auto item = std::make_shared<std::atomic<bool>>(false);
    pendingRescan_ = item;
    if (delay <= 0) {
        submitRescan(item);
        return;
    }
    pendingRescanTimer_ = RunLoop::main().schedule(delay, [weak = std::weak_ptr(self_), item] {
        auto self = weak.lock();
        // The comparison by pointer accepts only the latest request, even if an older timer still
        // fires.
        if (!self || *item || (*self)->pendingRescan_ != item)
            return;
        (*self)->submitRescan(item);
    });
}

void LaunchpadOverlayService::submitRescan(const std::shared_ptr<std::atomic<bool>>& item)
{
    // What the background job needs is taken here, on the main thread.
    scanQueue_.run([folders = Platform::find<ApplicationFolders>(), own = ownBundleIdentifier(), item, weak = std::weak_ptr(self_)] {
        // Checked once, as the job starts: a request replaced while it waits costs no scan, one
        // replaced later still delivers its result.
        if (*item)
            return;
        auto scan = std::make_shared<LaunchpadScan>(scanWith(folders, own));
        postToMain([weak, scan] {
            if (auto self = weak.lock())
                (*self)->applyScan(*scan);
        });
    });
}

void LaunchpadOverlayService::applyScan(const LaunchpadScan& scan)
{
    // The tiles are stored before the arrangement is edited, because each edit below can run the
    // layout observation, which joins the arrangement with these tiles.
    appsByBundleID_ = scan.appsByBundleID;
    appDatesByBundleID_.set(scan.datesByBundleID);

    LaunchpadLayoutService& layout = LaunchpadLayoutService::shared();
    if (layout.layout().items.isEmpty())
        layout.seedIfEmpty(LaunchpadLayout { scan.seedItems() });
    // A scan that found nothing, or could not read a folder, does not tell what was
    // uninstalled: pruning by it would wipe the user's folders and order.
    if (scan.isComplete && !scan.appsByBundleID.isEmpty()) {
        const QList<QString> keys = scan.appsByBundleID.keys();
        layout.pruneUninstalled(QSet<QString>(keys.cbegin(), keys.cend()));
    }
    // This runs for an incomplete scan too, since adding what was found loses nothing. After the
    // pruning, new applications land behind the items that remain.
    layout.appendMissing(scan.sortedBundleIDs());

    // The cells are set even when the arrangement did not change: a tile may have, and during the
    // first scan no layout observation is active yet.
    entries_.set(buildEntries(layout.layout(), appsByBundleID_));
    observeLayout();

    // The grid's icons, loaded in the background before the launchpad needs them, at the
    // size it draws them: an installation of a hundred applications would otherwise hold
    // a hundred pictures at the largest size of a magnified tile until the next trim.
    IconCacheService& icons = IconCacheService::shared();
    const int pixelSize = preparedIconPixelSize();
    for (auto it = scan.appsByBundleID.cbegin(); it != scan.appsByBundleID.cend(); ++it)
        icons.prepareAppIcon(it.key(), pixelSize);
}

LaunchpadGridSettings LaunchpadOverlayService::gridSettings()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    return { prefs.launchpadBaseIconSize(), prefs.launchpadColumnSpacing(), prefs.launchpadGridColumnCount(), prefs.launchpadGridRowCount() };
}

int LaunchpadOverlayService::preparedIconPixelSize()
{
    // The grid fills the screen it shows on; its scale grows with the screen's height.
    const LaunchpadGridSettings settings = gridSettings();
    // An icon side of 120 at ratio 1 needs 120 pixels and one of 96.5 at ratio 2 needs 193, so 193
    // is used, capped at the largest drawn size. Without a screen the result is 0.
    double largest = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        largest = std::max(largest, LaunchpadGridMetrics::compute(frame.width(), frame.height(), settings).iconSide * screen->devicePixelRatio());
    }
    return std::clamp(static_cast<int>(std::ceil(largest)), 0, IconCacheService::largestDrawnPixelSize);
}

void LaunchpadOverlayService::observeLayout()
{
    // One observation for the life of the service, however many scans are applied.
    if (layoutObservation_.isActive())
        return;
    // The first run only registers the dependency. The caller has just built the cells, and
    // layoutRebuildCount_ must count changes alone.
    auto first = std::make_shared<bool>(true);
    layoutObservation_ = ObservationBridge::observe([weak = std::weak_ptr(self_), first] {
        auto self = weak.lock();
        if (!self)
            return;
        // This read has to come before the early return, or the first run would track nothing and
        // later edits would go unnoticed.
        const LaunchpadLayout& current = LaunchpadLayoutService::shared().layout();
        if (std::exchange(*first, false))
            return;
        LaunchpadOverlayService& service = **self;
        ++service.layoutRebuildCount_;
        service.entries_.set(buildEntries(current, service.appsByBundleID_));
    });
}

QList<LaunchpadEntry> LaunchpadOverlayService::buildEntries(const LaunchpadLayout& layout, const QHash<QString, AppTile>& apps)
{
    QList<LaunchpadEntry> entries;
    entries.reserve(layout.items.size());
    for (const LaunchpadLayoutItem& item : layout.items) {
        if (const QString* bundleID = item.bundleID()) {
            // An application without a tile loses its cell but keeps its place in the arrangement,
            // so it reappears there once a scan finds it.
            if (auto found = apps.constFind(*bundleID); found != apps.cend())
                entries.append(LaunchpadEntry(*found));
            continue;
        }
        const LaunchpadFolder& folder = *item.folder();
        QList<AppTile> members;
        for (const QString& member : folder.bundleIDs)
            if (auto found = apps.constFind(member); found != apps.cend())
                members.append(*found);
        // A folder of a, b and c with only b installed shows as the application b, and one with no
        // installed member gets no cell. The stored folder is not changed by this.
        if (members.size() == 1)
            entries.append(LaunchpadEntry(members.first()));
        else if (members.size() > 1)
            entries.append(LaunchpadEntry(AppFolderTile {
                LaunchpadEntry::virtualFolderPrefix + folder.id,
                folder.name,
                members,
                AppFolderTileDisplayMode::grid,
                FolderTileContentViewMode::grid,
            }));
    }
    return entries;
}

void LaunchpadOverlayService::startWatchingApplicationFolders()
{
    auto folders = Platform::find<ApplicationFolders>();
    if (!folders)
        return;
    // Each change restarts the half-second wait, so a long copy into a folder is scanned after it
    // settles. A watcher that could not start is not kept.
    for (const QString& path : folders->folderPaths()) {
        Cancellable watcher = folders->watch(path, [weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock())
                (*self)->scheduleRescan(rescanDelay);
        });
        if (watcher.isActive())
            watchers_.push_back(std::move(watcher));
    }
}

void LaunchpadOverlayService::observeWallpaper()
{
    wallpaperLuminanceSubscription_ = wallpaperURL_.publisher().removeDuplicates().sink([this, weak = std::weak_ptr(self_)](const std::optional<QUrl>& url) {
        // If picture A starts as generation 1 and B as 2, A's late result finds 2 and is dropped.
        // Assigning the same picture again is filtered out before this point and reads nothing.
        const quint64 generation = ++luminanceGeneration_;
        auto deliver = [weak, generation](double luminance) {
            auto self = weak.lock();
            if (self && (*self)->luminanceGeneration_ == generation)
                (*self)->wallpaperLuminance_.set(luminance);
        };
        if (!url) {
            // Having no picture also raises the generation, so a computation still running for the
            // previous one cannot overwrite this 0.
            postToMain([deliver] { deliver(0.0); });
            return;
        }
        const QString path = url->isLocalFile() ? url->toLocalFile() : url->path();
        // The file is read on the queue and the value delivered through the generation check. An
        // unreadable picture counts as 0, the same as none.
        luminanceQueue_.async([path] { return averageLuminance(path).value_or(0.0); }, deliver);
    });
}

std::optional<double> LaunchpadOverlayService::averageLuminance(const QString& path)
{
    // The desktop's picture is whatever the desktop's settings name: a regular file only.
    const std::unique_ptr<PictureFile> picture = PictureFile::open(path);
    // A file that cannot be opened and one that cannot be decoded both end as a null image, so one
    // test covers them.
    QImage image = picture ? picture->read() : QImage();
    if (image.isNull())
        return std::nullopt;
    return averagePictureLuminance(image);
}

} // namespace palvo
