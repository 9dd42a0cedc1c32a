#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Workspace.h"
#include "workspace/AppWindow.h"
#include "workspace/RunningApp.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace palvo {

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
    using PreviewImages = QHash<QString, QImage>;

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

    // --- The preview cache's share (filled by the window-preview subsystem) ----------
    void refreshAppWindowPreviews(const QList<AppWindow>& windows);
    void refreshMinimizedWindowPreviews(const QList<AppWindow>& windows);
    // Stores a fresh preview of an open window (and drops its minimized preview).
    void storeAppWindowPreview(const AppWindow& window, const QImage& image);

private:
    WorkspaceService();

    void startObservingWorkspace();
    void observeScreenCapturePermission();
    void observeWindowRegistry();

    Published<QList<RunningApp>> runningApps_;
    Published<QList<AppWindow>> minimizedWindows_;
    Published<PreviewImages> minimizedWindowPreviews_;
    Published<PreviewImages> appWindowPreviews_;
    Published<std::optional<QString>> frontmostBundleIdentifier_;
    QHash<QString, RunningApp> runningByBundleID_;
    std::vector<Cancellable> observers_;
    CancellableSet cancellables_;
    QSet<QString> attemptedMinimizedWindowPreviewIDs_;
    QSet<QString> attemptedAppWindowPreviewIDs_;
    QHash<QString, PreviewMetadata> appWindowPreviewMetadata_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo
