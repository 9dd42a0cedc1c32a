// The operations that act on another application as a whole: activating or launching
// it, the frontmost-click behaviours, App Exposé, arranging windows side by side,
// minimizing, revealing, quitting and opening dropped files.
#include "workspace/WorkspaceService.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WindowRegistry.h"

namespace palvo {

namespace {

const QString kHIServicesPath = QStringLiteral(
    "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/Frameworks/HIServices.framework/Versions/A/HIServices");

// Unhides first, so that the windows activation brings forward belong to an application that is
// already shown again.
void unhideAndActivate(std::int32_t pid)
{
    auto& workspace = Platform::get<Workspace>();
    workspace.unhide(pid);
    workspace.activate(pid, activateAllWindows);
}

// Screens that do not meet the window count as area 0, which a caller comparing with a strict
// "greater than" never picks.
double largestOverlapArea(const Rect& a, const Rect& b)
{
    const Rect overlap = a.intersection(b);
    return overlap.isNull() ? 0 : overlap.width() * overlap.height();
}

} // namespace

// Works down a ladder of cases, each but the last ending in a return: not running, Accessibility
// missing, no windows, only minimized windows, and finally at least one open window. The order
// matters, because the window lists mean something only once the earlier cases are ruled out.
void WorkspaceService::activateApplication(const QString& bundleIdentifier)
{
    auto& workspace = Platform::get<Workspace>();
    const auto running = workspace.runningApplications(bundleIdentifier);
    if (running.isEmpty()) {
        if (auto url = workspace.urlForApplication(bundleIdentifier))
            workspace.openApplication(*url, OpenConfiguration { true });
        else
            Logger(QStringLiteral("Launch")).error(QStringLiteral("Could not launch %1: no such application is installed").arg(bundleIdentifier));
        return;
    }
    const RunningApplication& application = running.first();
    const bool trusted = PermissionsService::shared().isAccessibilityGranted();
    auto& registry = WindowRegistry::shared();
    // Without Accessibility the list stays empty without the registry being asked. An empty list
    // therefore says "no windows" only after the `trusted` test below has passed.
    const QList<AppWindow> windows = trusted ? registry.windowsForBundleIdentifier(bundleIdentifier) : QList<AppWindow> {};
    QList<AppWindow> visible;
    for (const auto& window : windows)
        if (!window.isMinimized)
            visible.append(window);
    const auto frontmost = workspace.frontmostApplication();
    const bool isFrontmost = frontmost && frontmost->bundleIdentifier == bundleIdentifier;

    // Has to come before the test for an empty list: otherwise a missing permission would look
    // like an application without windows, and it would be opened again instead of merely
    // activated.
    if (!trusted) {
        unhideAndActivate(application.processIdentifier);
        return;
    }
    // The application runs but has no window, so it is opened again through its URL, as a launch
    // would be. Plain activation is the fallback when no URL is found.
    if (windows.isEmpty()) {
        if (auto url = workspace.urlForApplication(bundleIdentifier))
            workspace.openApplication(*url, OpenConfiguration { true });
        else
            unhideAndActivate(application.processIdentifier);
        return;
    }
    // Every window is minimized. The list is searched from its end, so of several minimized
    // windows of this application the one listed last is focused; if none is listed there, the
    // application is just activated.
    if (visible.isEmpty()) {
        const auto& minimized = minimizedWindows_.get();
        for (auto it = minimized.crbegin(); it != minimized.crend(); ++it) {
            if (it->bundleIdentifier == bundleIdentifier) {
                registry.focus(*it);
                return;
            }
        }
        unhideAndActivate(application.processIdentifier);
        return;
    }
    // The configured click behaviour applies only to an application that is already in front and
    // not hidden. `visible` holds at least one window here.
    if (isFrontmost && !application.isHidden)
        performFrontmostClickBehavior(application, visible);
    else
        unhideAndActivate(application.processIdentifier);
}

void WorkspaceService::performFrontmostClickBehavior(const RunningApplication& application, const QList<AppWindow>& visibleWindows)
{
    switch (PalvoPreferences::shared().appTileFrontmostClickBehavior()) {
    case AppTileFrontmostClickBehavior::none:
        break;
    case AppTileFrontmostClickBehavior::hide:
        Platform::get<Workspace>().hide(application.processIdentifier);
        break;
    // Index 1 is the second window of the list, so a single open window leaves nothing to cycle
    // to. The preview is renewed only when the focus succeeded.
    case AppTileFrontmostClickBehavior::cycleWindows:
        if (visibleWindows.size() >= 2 && WindowRegistry::shared().focus(visibleWindows.at(1)))
            capturePreviewAfterFocus(visibleWindows.at(1));
        break;
    case AppTileFrontmostClickBehavior::minimizeAll:
        minimizeWindows(visibleWindows);
        break;
    }
}

// Returns true once the notification function has been called, which does not tell whether
// anything appeared on screen. False means the library or its function is not available, and
// showApplicationWindows then falls back to the dock's own previews.
bool WorkspaceService::triggerAppExpose()
{
    if (!exposeLibrary_) {
        auto libraries = Platform::find<NativeLibraries>();
        exposeLibrary_ = libraries ? libraries->open(kHIServicesPath) : nullptr;
        // A library that opened is asked for the function once; a failed open is tried
        // again at the next request.
        if (exposeLibrary_)
            exposeFunction_ = exposeLibrary_->symbol(QStringLiteral("CoreDockSendNotification"));
    }
    if (!exposeFunction_)
        return false;
    exposeFunction_({ QStringLiteral("com.apple.expose.front.awake"), 0 });
    return true;
}

void WorkspaceService::showApplicationWindows(const QString& bundleIdentifier, const QString& tileID)
{
    if (triggerAppExpose())
        return;
    // The dock's previews of the application's windows stand in for the exposé: all of
    // them on this desktop, beside the tile the user asked from.
    allWindowsRequest_.set(AllWindowsRequest { tileID, bundleIdentifier });
}

// Pairs windows with the layout's rectangles in list order, sets the frames, then focuses the
// windows. The result is true only if every paired window accepted its frame; a failed focus does
// not change it.
bool WorkspaceService::tileWindows(const QList<AppWindow>& windows, WindowTilingLayout layout)
{
    if (windows.size() < 2)
        return false;
    // One click asks once: without Accessibility no frame can be set, and focusing each
    // window in turn would put up one alert per window.
    auto& permissions = PermissionsService::shared();
    if (!permissions.isAccessibilityGranted()) {
        permissions.showPermissionRequiredAlert(Permission::accessibility, localized("focus app windows"));
        return false;
    }
    // The first window's screen is used for the whole arrangement, so windows from other screens
    // are moved to it.
    const auto target = screen(windows.first());
    if (!target)
        return false;
    // These coordinates grow upward, so the top half begins at midY. For a visible frame of 1000 x
    // 800 at (0, 0), `top` covers y 400 to 800 and `bottom` y 0 to 400.
    const Rect& v = target->visibleFrame;
    const double w = v.width();
    const double h = v.height();
    const Rect left(v.minX(), v.minY(), w / 2, h);
    const Rect right(v.midX(), v.minY(), w / 2, h);
    const Rect top(v.minX(), v.midY(), w, h / 2);
    const Rect bottom(v.minX(), v.minY(), w, h / 2);
    QList<Rect> rects;
    switch (layout) {
    case WindowTilingLayout::leftAndRight:
        rects = { left, right };
        break;
    case WindowTilingLayout::rightAndLeft:
        rects = { right, left };
        break;
    case WindowTilingLayout::topAndBottom:
        rects = { top, bottom };
        break;
    case WindowTilingLayout::bottomAndTop:
        rects = { bottom, top };
        break;
    // Filled in reading order: top left, top right, bottom left, bottom right.
    case WindowTilingLayout::quarters:
        rects = { Rect(v.minX(), v.midY(), w / 2, h / 2), Rect(v.midX(), v.midY(), w / 2, h / 2), Rect(v.minX(), v.minY(), w / 2, h / 2),
            Rect(v.midX(), v.minY(), w / 2, h / 2) };
        break;
    }
    // Three windows in quarters leave the bottom right free; five windows in a two-part layout
    // leave the last three untouched.
    const qsizetype pairs = std::min(rects.size(), windows.size());

    auto& registry = WindowRegistry::shared();
    const auto screens = Platform::get<Screens>().screens();
    bool allSet = true;
    for (qsizetype i = 0; i < pairs; ++i) {
        if (screens.isEmpty()) {
            allSet = false;
            continue;
        }
        // The registry takes y growing downward from the top of the first screen, so the rectangle
        // is turned over with that screen's height, even when it lies on another screen. With a
        // height of 900, a rectangle from y 400 to 800 gets the new y 900 - 800 = 100.
        const double firstHeight = screens.first().frame.height();
        const Rect& rect = rects.at(i);
        if (!registry.setFrame(windows.at(i), Rect(rect.x(), firstHeight - rect.maxY(), rect.width(), rect.height())))
            allSet = false;
    }
    // Focus from the last to the first, so the first window ends in front.
    for (qsizetype i = pairs - 1; i >= 0; --i) {
        if (registry.focus(windows.at(i)) && PermissionsService::shared().isScreenCaptureGranted())
            capturePreviewAfterFocus(windows.at(i));
    }
    return allSet;
}

// Shared by the click behaviour and minimizeAllWindows. The empty list is ruled out before the
// permission test, so that no alert appears when there is nothing to minimize.
void WorkspaceService::minimizeWindows(const QList<AppWindow>& windows)
{
    if (windows.isEmpty())
        return;
    // One click asks once: without Accessibility a single alert stands for the whole list.
    auto& permissions = PermissionsService::shared();
    if (!permissions.isAccessibilityGranted()) {
        permissions.showPermissionRequiredAlert(Permission::accessibility, localized("minimize app windows"));
        return;
    }
    auto& registry = WindowRegistry::shared();
    auto& ax = Platform::get<Accessibility>();
    for (const auto& window : windows) {
        // A window the registry can no longer resolve to an element is passed over, and the rest
        // of the list is still minimized.
        if (auto element = registry.liveElement(window))
            ax.setAttributeValue(*element, ax::kMinimized, true);
    }
}

void WorkspaceService::minimizeAllWindows(const QList<AppWindow>& windows) { minimizeWindows(windows); }

void WorkspaceService::revealApplicationInFinder(const QString& bundleIdentifier)
{
    auto& workspace = Platform::get<Workspace>();
    if (auto url = workspace.urlForApplication(bundleIdentifier))
        workspace.activateFileViewerSelecting({ *url });
}

// Acts on the first running instance of the bundle identifier; further instances keep running.
void WorkspaceService::terminateApplication(const QString& bundleIdentifier, bool force)
{
    auto& workspace = Platform::get<Workspace>();
    const auto running = workspace.runningApplications(bundleIdentifier);
    if (running.isEmpty())
        return;
    if (force)
        workspace.forceTerminate(running.first().processIdentifier);
    else
        workspace.terminate(running.first().processIdentifier);
}

// The completion runs only after the open request was handed to the workspace. An empty list or an
// application without a URL ends the call before that, with no answer.
void WorkspaceService::openDroppedFiles(const QList<QUrl>& urls, const QString& bundleIdentifier, std::function<void(bool)> completion)
{
    if (urls.isEmpty())
        return;
    auto& workspace = Platform::get<Workspace>();
    const auto applicationURL = workspace.urlForApplication(bundleIdentifier);
    if (!applicationURL)
        return;
    // The answer can come after this service is destroyed. The token guards just the logging,
    // which needs `this`; the completion is owned by the callback and is called either way.
    std::weak_ptr<int> weak = alive_;
    workspace.openURLs(urls, *applicationURL, OpenConfiguration { true },
        [this, weak, bundleIdentifier, urls, completion = std::move(completion)](std::optional<PlatformError> error) {
            if (error && weak.lock())
                logOpenDroppedFilesFailure(bundleIdentifier, urls, error);
            if (completion)
                completion(!error);
        });
}

void WorkspaceService::logOpenDroppedFilesFailure(const QString& bundleIdentifier, const QList<QUrl>& urls, const std::optional<PlatformError>& error)
{
    if (!error)
        return;
    QStringList paths;
    // A URL that is not a local file has no file path, so its path component is logged instead.
    for (const auto& url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.path());
    diagnostic(QStringLiteral("Failed to open dropped files with app %1: %2 (%3)").arg(bundleIdentifier, paths.join(QStringLiteral(", ")), error->localizedDescription));
}

// Picks the screen that shares the largest area with the window. A window without a frame, or one
// that touches no screen, gets the main screen.
std::optional<Screen> WorkspaceService::screen(const AppWindow& window) const
{
    auto& screens = Platform::get<Screens>();
    const auto all = screens.screens();
    if (!window.frame || all.isEmpty())
        return screens.mainScreen();
    // Window frames count y downward and screen frames upward, so the frame is flipped with the
    // first screen's height before the two are compared.
    const Rect frame = window.frame->flipped(all.first().frame.height());
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& candidate : all) {
        const double area = largestOverlapArea(candidate.frame, frame);
        // The strict comparison starts from 0: a screen without overlap is never chosen, and of
        // two equal overlaps the screen listed first wins.
        if (area > bestArea) {
            bestArea = area;
            best = candidate;
        }
    }
    return best ? best : screens.mainScreen();
}

// Takes a frame in screen space, with y growing upward, and converts it to the registry's space. A
// frame already in window space would end up mirrored vertically.
bool WorkspaceService::setFrame(const AppWindow& window, const Rect& frame)
{
    const auto screens = Platform::get<Screens>().screens();
    if (screens.isEmpty())
        return false;
    return WindowRegistry::shared().setFrame(window, frame.flipped(screens.first().frame.height()));
}

} // namespace palvo
