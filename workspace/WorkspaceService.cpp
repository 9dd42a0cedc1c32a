/*
 * Keeps a main-thread picture of the desktop's running applications, frontmost application,
 * minimized windows and window previews. Workspace events and registry changes lead to a full
 * rebuild of the application list, which then refreshes the minimized windows and, through them,
 * both preview caches. A permission change enters that chain at the minimized windows, while
 * activation events touch only the frontmost identifier. Handlers capture a raw pointer plus a
 * weak reference to a shared token, and do nothing once the token is gone.
 */
#include "workspace/WorkspaceService.h"

#include "app/services/PermissionsService.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "workspace/LiveWindowPreviewSession.h"
#include "workspace/WindowRegistry.h"

#include <algorithm>

namespace palvo {

WorkspaceService::WorkspaceService()
{
    // The state has no locks, so construction has to happen on the main thread, where the handlers
    // also run.
    assertMainThread("WorkspaceService");
    refreshRunningApps();
    startObservingWorkspace();
    observeScreenCapturePermission();
    observeWindowRegistry();
}

WorkspaceService::~WorkspaceService()
{
    stopLiveFocusPreview();
    // Dropping the token before the subscriptions makes a handler that still fires find its weak
    // reference expired and return without touching this object.
    alive_.reset();
    observers_.clear();
    cancellables_.clear();
}

bool WorkspaceService::isHidden(const QString& bundleIdentifier) const
{
    auto it = runningByBundleID_.find(bundleIdentifier);
    // An application that isn't running counts as not hidden.
    return it != runningByBundleID_.end() && it->isHidden;
}

std::optional<QImage> WorkspaceService::minimizedWindowPreview(const AppWindow& window) const
{
    const auto& previews = minimizedWindowPreviews_.get();
    auto it = previews.find(window.previewIdentifier());
    if (it == previews.end())
        return std::nullopt;
    return it->image();
}

void WorkspaceService::refreshRunningApps()
{
    auto& workspace = Platform::get<Workspace>();
    const std::optional<QString> own = workspace.mainBundleIdentifier();
    QHash<QString, RunningApp> byBundle;
    for (const auto& application : workspace.runningApplications()) {
        // Both sides are optional, so when the own identifier is absent this also skips
        // applications without one, which the next check would drop anyway.
        if (application.activationPolicy != ActivationPolicy::regular || application.bundleIdentifier == own)
            continue;
        if (!application.bundleIdentifier)
            continue;
        const QString& bundleIdentifier = *application.bundleIdentifier;
        // Inserting replaces an earlier entry, so two instances of one bundle leave a single
        // record: with processes 10 and 20 listed in that order, 20 stays.
        byBundle.insert(bundleIdentifier,
            RunningApp { bundleIdentifier, application.localizedName.value_or(bundleIdentifier), application.processIdentifier, application.bundleURL,
                application.launchDate, application.isHidden });
    }
    QList<RunningApp> sorted = byBundle.values();
    // The hash yields its values in no useful order, so the list must be sorted before it is
    // published.
    std::stable_sort(sorted.begin(), sorted.end(), RunningApp::launchOrder);
    // The lookup table is replaced before the list is published, so a subscriber reacting to the
    // list finds matching records here.
    runningByBundleID_ = std::move(byBundle);
    runningApps_.setIfChanged(std::move(sorted));
    refreshMinimizedWindows();
}

void WorkspaceService::refreshMinimizedWindows()
{
    auto& registry = WindowRegistry::shared();
    // One snapshot feeds both the published list and the preview refresh, so the two agree on
    // which windows are minimized.
    const QList<AppWindow> minimized = registry.minimizedWindows();
    minimizedWindows_.setIfChanged(minimized);
    refreshMinimizedWindowPreviews(minimized);
    refreshAppWindowPreviews(previewEligibleWindows(true));
}

void WorkspaceService::setFrontmostApplication(const std::optional<RunningApplication>& application)
{
    // Publishes an empty value both when there is no application and when the application has no
    // bundle identifier.
    frontmostBundleIdentifier_.setIfChanged(application ? application->bundleIdentifier : std::nullopt);
}

void WorkspaceService::invalidateAppWindowPreview(const QString& previewIdentifier)
{
    // Without the permission no replacement could be captured, so the old image and its records
    // stay.
    if (!PermissionsService::shared().isScreenCaptureGranted())
        return;
    auto previews = appWindowPreviews_.get();
    const bool removed = previews.remove(previewIdentifier);
    // Subscribers hear of the removal even when nothing was cached under the identifier.
    appWindowPreviews_.set(std::move(previews));
    appWindowPreviewMetadata_.remove(previewIdentifier);
    attemptedAppWindowPreviewIDs_.remove(previewIdentifier);
    // Recapture follows only when an image was really dropped, and covers open windows only.
    if (removed)
        refreshAppWindowPreviews(previewEligibleWindows(false));
}

void WorkspaceService::storeAppWindowPreview(const AppWindow& window, const QImage& image)
{
    const QString identifier = window.previewIdentifier();
    auto previews = appWindowPreviews_.get();
    previews.insert(identifier, PackedImage(image));
    appWindowPreviews_.set(std::move(previews));
    appWindowPreviewMetadata_.insert(identifier, PreviewMetadata { RunLoop::main().wallClock(), window.windowTitle });
    // The check avoids copying and publishing the minimized previews when there is nothing to
    // remove.
    if (minimizedWindowPreviews_.get().contains(identifier)) {
        auto minimized = minimizedWindowPreviews_.get();
        minimized.remove(identifier);
        minimizedWindowPreviews_.set(std::move(minimized));
    }
}

void WorkspaceService::startObservingWorkspace()
{
    auto& workspace = Platform::get<Workspace>();
    std::weak_ptr<int> weak = alive_;
    for (auto name : { WorkspaceNotification::didLaunchApplication, WorkspaceNotification::didTerminateApplication, WorkspaceNotification::didHideApplication,
             WorkspaceNotification::didUnhideApplication }) {
        observers_.push_back(workspace.addObserver(name, [this, weak](const WorkspaceEvent&) {
            if (weak.lock())
                refreshRunningApps();
        }));
    }
    observers_.push_back(workspace.addObserver(WorkspaceNotification::didActivateApplication, [this, weak](const WorkspaceEvent& event) {
        if (!weak.lock())
            return;
        // An event may come without its application; the workspace is then asked directly.
        if (event.application)
            setFrontmostApplication(event.application);
        else
            setFrontmostApplication(Platform::get<Workspace>().frontmostApplication());
    }));
    // Notifications report only later changes, so the starting value is read here.
    setFrontmostApplication(workspace.frontmostApplication());
}

void WorkspaceService::observeScreenCapturePermission()
{
    std::weak_ptr<int> weak = alive_;
    PermissionsService::shared()
        .screenCapture()
        .publisher()
        .receiveOnMain()
        .sink([this, weak](const PermissionStatus&) {
            if (weak.lock())
                refreshMinimizedWindows();
        })
        .storeIn(cancellables_);
}

void WorkspaceService::observeWindowRegistry()
{
    std::weak_ptr<int> weak = alive_;
    auto& registry = WindowRegistry::shared();
    registry.windows()
        .publisher()
        .receiveOnMain()
        .sink([this, weak](const QList<AppWindow>&) {
            // The rebuild ends by refreshing the minimized windows, so this one call brings those
            // up to date too.
            if (weak.lock())
                refreshRunningApps();
        })
        .storeIn(cancellables_);
    registry.previewInvalidations()
        .receiveOnMain()
        .sink([this, weak](const QString& identifier) {
            if (weak.lock())
                invalidateAppWindowPreview(identifier);
        })
        .storeIn(cancellables_);
}

} // namespace palvo
