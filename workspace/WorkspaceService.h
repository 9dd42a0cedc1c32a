#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/NativeLibraries.h"
#include "platform/PlatformError.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "workspace/AppWindow.h"
#include "workspace/PackedImage.h"
#include "workspace/RunningApp.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace palvo {

class LiveWindowPreviewSession;

// How two to four windows are arranged side by side on the screen of the first.
enum class WindowTilingLayout { leftAndRight, rightAndLeft, topAndBottom, bottomAndTop, quarters };

// The process-wide model of the other applications that run on this desktop: the
// running regular applications, the frontmost application, the minimized windows the
// window registry reports and the caches of window preview images. It also carries the
// operations that act on applications as a whole.
//
// The lists are published only when they change; every handler runs on the main thread.
class WorkspaceService {
    PALVO_SHARED_INSTANCE(WorkspaceService)

public:
    struct PreviewMetadata {
        QDateTime capturedAt;
        QString capturedTitle;
        bool operator==(const PreviewMetadata&) const = default;
    };
    // Kept packed: a preview is held for as long as its window is open and drawn only
    // when a preview is shown.
    using PreviewImages = QHash<QString, PackedImage>;
    // The shareable content one batch of captures shares: queried once (until a query
    // succeeds) and then looked up by every capture of the batch.
    struct ShareableContentCache {
        std::optional<ShareableContent> content;
    };
    using ImageCompletion = std::function<void(std::optional<QImage>)>;

    static constexpr int maxMinimizedPreviewAttempts = 3;
    static constexpr double minimizedPreviewRetryDelay = 0.4;
    static constexpr double postFocusPreviewCaptureDelay = 0.25;
    static constexpr double appWindowPreviewTTL = 120.0;

    ~WorkspaceService();

    // Running regular applications in launch order (no launch date first).
    const Published<QList<RunningApp>>& runningApps() const { return runningApps_; }
    // Minimized windows in registry order.
    const Published<QList<AppWindow>>& minimizedWindows() const { return minimizedWindows_; }
    const Published<PreviewImages>& minimizedWindowPreviews() const { return minimizedWindowPreviews_; }
    const Published<PreviewImages>& appWindowPreviews() const { return appWindowPreviews_; }
    const Published<std::optional<QString>>& frontmostBundleIdentifier() const { return frontmostBundleIdentifier_; }
    // The records of `runningApps` by bundle identifier (read, not observed).
    const QHash<QString, RunningApp>& runningByBundleID() const { return runningByBundleID_; }
    const QHash<QString, PreviewMetadata>& appWindowPreviewMetadata() const { return appWindowPreviewMetadata_; }
    const QSet<QString>& attemptedAppWindowPreviewIDs() const { return attemptedAppWindowPreviewIDs_; }

    bool isRunning(const QString& bundleIdentifier) const { return runningByBundleID_.contains(bundleIdentifier); }
    bool isHidden(const QString& bundleIdentifier) const;
    std::optional<QImage> minimizedWindowPreview(const AppWindow& window) const;

    // --- Keeping the model current ------------------------------------------------
    void refreshRunningApps();
    void refreshMinimizedWindows();
    void setFrontmostApplication(const std::optional<RunningApplication>& application);
    void invalidateAppWindowPreview(const QString& previewIdentifier);

    // --- Acting on applications ------------------------------------------------------
    // What a click on an application tile does: launch it when it does not run; else,
    // with Accessibility, the frontmost-click behaviour for the frontmost application
    // with visible windows, the last minimized window restored when every window is
    // minimized, a reopen when it has no window; otherwise unhide and activate.
    void activateApplication(const QString& bundleIdentifier);
    void performFrontmostClickBehavior(const RunningApplication& application, const QList<AppWindow>& visibleWindows);
    // App Exposé of the frontmost application; false, with nothing shown, where the
    // window manager offers no view of one application's windows.
    bool triggerAppExpose();
    // The last half of "Show All Windows", once the application was activated: App
    // Exposé, or where the window manager offers none, the dock's own window previews of
    // the application beside its tile (asked of the tile views through
    // `allWindowsRequest`).
    void showApplicationWindows(const QString& bundleIdentifier, const QString& tileID);
    // The tile whose application's windows the dock's previews should show. Told at each
    // request, also a repeated one.
    struct AllWindowsRequest {
        QString tileID;
        QString bundleIdentifier;
        bool operator==(const AllWindowsRequest&) const = default;
    };
    const Published<std::optional<AllWindowsRequest>>& allWindowsRequest() const { return allWindowsRequest_; }
    // Arranges the first two (four for quarters) windows on the visible frame of the
    // first window's screen and focuses them, the first ending in front. True when every
    // arranged window took its frame.
    bool tileWindows(const QList<AppWindow>& windows, WindowTilingLayout layout);
    // Minimizes each window. Without Accessibility the permission alert is shown once.
    // The two names do the same.
    void minimizeWindows(const QList<AppWindow>& windows);
    void minimizeAllWindows(const QList<AppWindow>& windows);
    void revealApplicationInFinder(const QString& bundleIdentifier);
    // Quits the first running instance only.
    void terminateApplication(const QString& bundleIdentifier, bool force);
    // Opens the files with the application (activating it). A failure is logged; the
    // completion, when given, learns whether the open succeeded.
    void openDroppedFiles(const QList<QUrl>& urls, const QString& bundleIdentifier, std::function<void(bool opened)> completion = {});
    void logOpenDroppedFilesFailure(const QString& bundleIdentifier, const QList<QUrl>& urls, const std::optional<PlatformError>& error);
    // The screen holding the largest part of the window (its frame converted from the
    // Accessibility space), or the main screen.
    std::optional<Screen> screen(const AppWindow& window) const;
    // Moves and resizes a window to a rectangle in the screen space.
    bool setFrame(const AppWindow& window, const Rect& frame);

    // --- The preview cache's share (filled by the window-preview subsystem) ----------
    // Captures a fresh preview shortly after a window was focused.
    void capturePreviewAfterFocus(const AppWindow& window);
    void refreshAppWindowPreviews(const QList<AppWindow>& windows);
    void refreshMinimizedWindowPreviews(const QList<AppWindow>& windows);
    // Stores a fresh preview of an open window (and drops its minimized preview).
    void storeAppWindowPreview(const AppWindow& window, const QImage& image);
    // The windows whose previews the cache keeps: minimized ones with a window-server
    // number (when `includingMinimized`) and open ones of at least 100 x 100 points.
    QList<AppWindow> previewEligibleWindows(bool includingMinimized) const;

    // --- Window pictures (completions run on the main thread, later) ----------------
    // A preview of an open window fitted into 480 x 300: the window server's picture
    // when it has the window's proportions, else a screenshot through the capture
    // interface. Nothing without the screen-capture permission.
    void captureAppWindowPreview(const AppWindow& window, std::shared_ptr<ShareableContentCache> cache, ImageCompletion completion);
    // A preview of a minimized window fitted into 320 x 200.
    void captureMinimizedWindowPreview(const AppWindow& window, ImageCompletion completion);
    // A still picture of the window at full resolution; the cached preview without the
    // permission or when nothing can be captured.
    void windowImage(const AppWindow& window, ImageCompletion completion);
    // A full-resolution screenshot of the window through the capture interface.
    void captureLiveFocusImage(const AppWindow& window, ImageCompletion completion);
    // The backing scale of the screen that shows the window.
    double backingScaleFactor(const std::optional<Rect>& windowFrame) const;
    // Streams the window's picture to `onFrame` (main thread) until stopped or replaced;
    // `started` learns whether the stream runs.
    void startLiveFocusPreview(const AppWindow& window, std::function<void(std::optional<QImage>)> onFrame, std::function<void(bool)> started = {});
    void stopLiveFocusPreview();
    bool hasLiveFocusPreview() const { return liveFocusPreviewSession_ != nullptr; }

private:
    WorkspaceService();

    void loadAppWindowPreviews(const QList<AppWindow>& queue);
    void loadMinimizedWindowPreview(const AppWindow& window, int attempt);
    void retryAppWindowPreview(const AppWindow& window);
    // The window's index among its application's windows (0 when not found).
    int windowPosition(const AppWindow& window) const;
    void withShareableContent(std::shared_ptr<ShareableContentCache> cache, std::function<void(std::optional<ShareableContent>, std::optional<PlatformError>)> completion);

    void startObservingWorkspace();
    void observeScreenCapturePermission();
    void observeWindowRegistry();

    Published<QList<RunningApp>> runningApps_;
    Published<QList<AppWindow>> minimizedWindows_;
    Published<PreviewImages> minimizedWindowPreviews_;
    Published<PreviewImages> appWindowPreviews_;
    Published<std::optional<QString>> frontmostBundleIdentifier_;
    Published<std::optional<AllWindowsRequest>> allWindowsRequest_;
    QHash<QString, RunningApp> runningByBundleID_;
    std::vector<Cancellable> observers_;
    CancellableSet cancellables_;
    QSet<QString> attemptedMinimizedWindowPreviewIDs_;
    QSet<QString> attemptedAppWindowPreviewIDs_;
    // Failed captures of open windows still queued, by preview id.
    QHash<QString, int> appWindowPreviewFailures_;
    std::shared_ptr<LiveWindowPreviewSession> liveFocusPreviewSession_;
    quint64 liveFocusPreviewGeneration_ = 0;
    QHash<QString, PreviewMetadata> appWindowPreviewMetadata_;
    // App Exposé's entry point, held for the life of the process once found.
    std::shared_ptr<NativeLibrary> exposeLibrary_;
    NativeFunction exposeFunction_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo
