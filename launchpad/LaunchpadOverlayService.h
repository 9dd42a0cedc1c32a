#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "launchpad/LaunchpadGrid.h"
#include "launchpad/LaunchpadScan.h"

#include <QHash>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace palvo {

// One cell of the launchpad: an installed application, or a folder with two or more
// installed members.
class LaunchpadEntry {
public:
    LaunchpadEntry(AppTile app) : value_(std::move(app)) {}
    LaunchpadEntry(AppFolderTile folder) : value_(std::move(folder)) {}

    const AppTile* app() const { return std::get_if<AppTile>(&value_); }
    const AppFolderTile* folder() const { return std::get_if<AppFolderTile>(&value_); }
    // "app:" + bundle identifier, or "folder:" + the folder tile's identifier.
    QString id() const;

    bool operator==(const LaunchpadEntry&) const = default;

    static inline const QString virtualFolderPrefix = QStringLiteral("virtual:");

private:
    std::variant<AppTile, AppFolderTile> value_;
};

// The shared model behind the launchpad: whether it is shown, its cells (the stored
// arrangement joined with the installed applications), the applications' dates, and
// the wallpaper behind it with its luminance. It scans the application folders at
// creation and again half a second after they stop changing, off the main thread on
// the serial queue "verinalt.Palvo.LaunchpadScan", reconciles the arrangement with
// every scan and rebuilds the cells after every change of the arrangement.
// Main thread only.
class LaunchpadOverlayService final {
    PALVO_SHARED_INSTANCE(LaunchpadOverlayService)

public:
    static inline const QString scanQueueLabel = QStringLiteral("verinalt.Palvo.LaunchpadScan");
    static constexpr double rescanDelay = 0.5;

    ~LaunchpadOverlayService();

    const Published<bool>& isPresented() const { return isPresented_; }
    const Published<QList<LaunchpadEntry>>& entries() const { return entries_; }
    const Published<QHash<QString, LaunchpadAppDates>>& appDatesByBundleID() const { return appDatesByBundleID_; }
    const Published<std::optional<QUrl>>& wallpaperURL() const { return wallpaperURL_; }
    const Published<double>& wallpaperLuminance() const { return wallpaperLuminance_; }

    // Shows the launchpad when it is enabled, scanning at once when there are no
    // entries yet; when it is disabled, assigns false.
    void present();
    // False dismisses. Observers are told of every assignment.
    void setPresented(bool presented) { isPresented_.set(presented); }
    // Starts the luminance of a new picture (only the latest one's value is delivered).
    void setWallpaperURL(std::optional<QUrl> url) { wallpaperURL_.set(std::move(url)); }

    // (Re)schedules a rescan `delay` seconds from now (at once for 0 or less); only the
    // last of a burst runs.
    void scheduleRescan(double delay);
    // Merges a scan: seeds an empty arrangement, prunes (only with a complete scan that
    // found applications), appends new applications, rebuilds the entries.
    void applyScan(const LaunchpadScan& scan);
    // The applications of the last applied scan.
    const QHash<QString, AppTile>& appsByBundleID() const { return appsByBundleID_; }

    // The installed applications of the platform's application folders, without Palvo.
    static LaunchpadScan scanApplications();
    // The cells of an arrangement, in its order; applications without a tile are left out.
    static QList<LaunchpadEntry> buildEntries(const LaunchpadLayout& layout, const QHash<QString, AppTile>& apps);
    // The grid's settings as the user chose them.
    static LaunchpadGridSettings gridSettings();
    // The largest the grid draws an application's icon, in pixels, on any screen: the
    // size the icons are loaded at before the launchpad opens.
    static int preparedIconPixelSize();
    // The Rec. 709 luminance (0 ... 1) of the image's average colour; none when the
    // file cannot be read as an image.
    static std::optional<double> averageLuminance(const QString& path);

    // How many times the entries were rebuilt after a change of the arrangement.
    int layoutRebuildCount() const { return layoutRebuildCount_; }

private:
    LaunchpadOverlayService();

    void startWatchingApplicationFolders();
    void observeWallpaper();
    void observeLayout();
    void submitRescan(const std::shared_ptr<std::atomic<bool>>& item);

    Published<bool> isPresented_ { false };
    Published<QList<LaunchpadEntry>> entries_;
    Published<QHash<QString, LaunchpadAppDates>> appDatesByBundleID_;
    Published<std::optional<QUrl>> wallpaperURL_;
    Published<double> wallpaperLuminance_ { 0.0 };

    SerialQueue scanQueue_ { scanQueueLabel };
    SerialQueue luminanceQueue_ { QStringLiteral("verinalt.Palvo.LaunchpadLuminance") };
    std::vector<Cancellable> watchers_;
    // The most recently scheduled rescan: its cancellation flag and its wait.
    std::shared_ptr<std::atomic<bool>> pendingRescan_;
    Cancellable pendingRescanTimer_;
    Cancellable wallpaperLuminanceSubscription_;
    Cancellable layoutObservation_;
    QHash<QString, AppTile> appsByBundleID_;
    quint64 luminanceGeneration_ = 0;
    int layoutRebuildCount_ = 0;
    std::shared_ptr<LaunchpadOverlayService*> self_ = std::make_shared<LaunchpadOverlayService*>(this);
};

} // namespace palvo
