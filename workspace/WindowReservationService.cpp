/*
 * Keeps windows that fill or line up with the screen's usable area from lying under the dock, by
 * cutting their frames back to the dock's inner edge. It listens to the window registry while the
 * preference asks for resizing and Accessibility is granted; a change of either re-evaluates the
 * subscription. Each list delivered is checked window by window, and frames that need it are set
 * through the registry. Those changes come back as new lists, so a cooldown per window and a
 * comparison with the target keep the service from answering itself endlessly.
 */
#include "workspace/WindowReservationService.h"

#include "app/services/PermissionsService.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/DockWindowGeometry.h"
#include "workspace/WindowRegistry.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// The comparison is strict: a difference equal to the tolerance counts as apart.
bool within(double a, double b, double tolerance) { return std::abs(a - b) < tolerance; }

double overlapArea(const Rect& a, const Rect& b)
{
    const Rect overlap = a.intersection(b);
    return overlap.isNull() ? 0 : overlap.width() * overlap.height();
}

} // namespace

WindowReservationService::WindowReservationService()
{
    assertMainThread("WindowReservationService");
    // Bring up what the service works with, in this order.
    PalvoPreferences::shared();
    PermissionsService::shared();
    WindowRegistry::shared();
}

WindowReservationService::~WindowReservationService()
{
    // Expires the token before the subscriptions are cancelled, so a delivery already on its way
    // to the main thread does nothing.
    alive_.reset();
    registrySubscription_.cancel();
    cancellables_.clear();
}

void WindowReservationService::start()
{
    // A second call would otherwise double both subscriptions.
    if (started_)
        return;
    started_ = true;
    std::weak_ptr<int> weak = alive_;
    // Passes no status, so `updateSubscription` reads the current one itself; the permission sink
    // below passes the one it was given.
    ObservationBridge::observe([this, weak] {
        if (weak.lock())
            updateSubscription(std::nullopt);
    }).storeIn(cancellables_);
    PermissionsService::shared()
        .accessibility()
        .publisher()
        .receiveOnMain()
        .sink([this, weak](const PermissionStatus& status) {
            if (weak.lock())
                updateSubscription(status);
        })
        .storeIn(cancellables_);
}

void WindowReservationService::updateSubscription(std::optional<PermissionStatus> delivered)
{
    const bool resizing = PalvoPreferences::shared().maximizedWindowBehavior() == MaximizedWindowBehavior::resizeWindow;
    // A delivered status takes precedence over a fresh read, because a publisher may announce a
    // change before the stored value holds it.
    const PermissionStatus status = delivered.value_or(PermissionsService::shared().accessibility().get());
    if (resizing && status == PermissionStatus::granted)
        subscribeToWindows();
    else
        unsubscribeFromWindows();
}

void WindowReservationService::subscribeToWindows()
{
    // Repeated calls with unchanged conditions keep the existing subscription.
    if (registrySubscription_.isActive())
        return;
    std::weak_ptr<int> weak = alive_;
    registrySubscription_ = WindowRegistry::shared().windows().publisher().receiveOnMain().sink([this, weak](const QList<AppWindow>& windows) {
        if (weak.lock())
            reserveDockArea(windows);
    });
}

void WindowReservationService::unsubscribeFromWindows()
{
    registrySubscription_.cancel();
    registrySubscription_ = Cancellable();
    // With the cooldowns gone, a later subscription judges all windows afresh.
    windowCooldowns_.clear();
}

void WindowReservationService::reserveDockArea(const QList<AppWindow>& windows)
{
    auto* dockWindow = DockWindowGeometry::current();
    if (!dockWindow)
        return;
    const auto dockScreen = dockWindow->screen();
    if (!dockScreen || dockWindow->visibilityState() != DockWindowGeometry::VisibilityState::visible)
        return;
    // A window manager that keeps the dock's reserved band free fits maximized windows
    // beside it itself, and they stay maximized; a frame set here would end that state.
    // Where it cannot be told of the band (the dock stands on a monitor edge with another
    // monitor beyond it), the frames are set here.
    if (dockWindow->keepsBandFreeThroughWindowManager())
        return;
    const Rect dock = dockWindow->frame();
    const auto screens = Platform::get<Screens>().screens();
    if (screens.isEmpty())
        return;
    // Window frames come in the Accessibility space, where y grows downwards, while dock and
    // screens use a space where it grows upwards. The first screen's height converts between them,
    // here and again when the target is handed back.
    const double firstHeight = screens.first().frame.height();
    const Rect visible = dockScreen->visibleFrame;
    const auto edge = dockEdge(dock, visible);
    if (!edge)
        return;
    const std::int32_t ownPid = Platform::get<Workspace>().currentProcessIdentifier();
    const double now = RunLoop::main().now();

    // Entries whose time has passed decide nothing any more; dropping them keeps the map
    // from holding every window ever resized (closed ones included).
    windowCooldowns_.removeIf([now](const auto& entry) { return !(now < entry.value()); });

    auto& registry = WindowRegistry::shared();
    for (const auto& window : windows) {
        if (window.processIdentifier == ownPid)
            continue;
        auto cooldown = windowCooldowns_.constFind(window.id());
        // Setting a frame changes the registry's list and leads back here. Until the cooldown ends
        // the window is left alone, so an application that adjusts its own frame in reply isn't
        // fought over it.
        if (cooldown != windowCooldowns_.constEnd() && now < *cooldown)
            continue;
        if (!window.frame)
            continue;
        const Rect frame = window.frame->flipped(firstHeight);
        // A window spanning two monitors belongs to the one holding its larger part, and is left
        // alone if that isn't the dock's.
        const auto screen = screenWithLargestOverlap(frame);
        if (!screen || screen->identifier != dockScreen->identifier)
            continue;
        if (!frame.intersects(dock))
            continue;
        // Counts how many edges of the usable area the window touches. A maximized window scores
        // 4, a left half 3 and a corner quarter 2; a freely placed window with 0 or 1 is not
        // resized, even if it overlaps the dock.
        const int flush = int(within(frame.maxY(), visible.maxY(), edgeTolerance)) + int(within(frame.minY(), visible.minY(), edgeTolerance))
            + int(within(frame.maxX(), visible.maxX(), edgeTolerance)) + int(within(frame.minX(), visible.minX(), edgeTolerance));
        if (flush < 2)
            continue;
        const Rect target = reservedFrame(*edge, frame, dock);
        const bool alreadyThere = within(target.minX(), frame.minX(), matchTolerance) && within(target.minY(), frame.minY(), matchTolerance)
            && within(target.width(), frame.width(), matchTolerance) && within(target.height(), frame.height(), matchTolerance);
        // An empty target means the dock covers the window along its whole depth, leaving no room
        // beside it.
        if (alreadyThere || target.width() <= 0 || target.height() <= 0)
            continue;
        // A failed attempt starts no cooldown, so the next list delivered tries again.
        if (registry.setFrame(window, target.flipped(firstHeight)))
            windowCooldowns_.insert(window.id(), now + cooldownInterval);
    }
}

// The dock must touch one edge and fall short of the opposite one. In a usable area of 1000 x 800,
// a dock spanning x 0 to 1000 and y 0 to 60 touches left and right but reaches across, so both are
// refused and bottom is chosen. A small dock in the lower left corner counts as left, because that
// test comes first.
std::optional<WindowReservationService::DockEdge> WindowReservationService::dockEdge(const Rect& dock, const Rect& visible)
{
    if (within(dock.minX(), visible.minX(), edgeTolerance) && dock.maxX() < visible.maxX() - edgeTolerance)
        return DockEdge::left;
    if (within(dock.maxX(), visible.maxX(), edgeTolerance) && dock.minX() > visible.minX() + edgeTolerance)
        return DockEdge::right;
    if (within(dock.minY(), visible.minY(), edgeTolerance) && dock.maxY() < visible.maxY() - edgeTolerance)
        return DockEdge::bottom;
    if (within(dock.maxY(), visible.maxY(), edgeTolerance) && dock.minY() > visible.minY() + edgeTolerance)
        return DockEdge::top;
    return std::nullopt;
}

std::optional<Screen> WindowReservationService::screenWithLargestOverlap(const Rect& rect)
{
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& screen : Platform::get<Screens>().screens()) {
        const double area = overlapArea(screen.frame, rect);
        // Strictly greater than a start of 0: a rectangle on no screen gives none, and on a tie
        // the earlier screen stays.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

// Moves just the side facing the dock; the opposite side stays put. For a bottom dock reaching up
// to y 60, a window from y 0 to 800 becomes y 60 with height 740. A window already clear of the
// dock keeps its frame, and one wholly behind it gets size 0, which the caller rejects.
Rect WindowReservationService::reservedFrame(DockEdge edge, const Rect& window, const Rect& dock)
{
    switch (edge) {
    case DockEdge::bottom: {
        const double minY = std::max(window.minY(), dock.maxY());
        return Rect(window.minX(), minY, window.width(), std::max(0.0, window.maxY() - minY));
    }
    case DockEdge::left: {
        const double minX = std::max(window.minX(), dock.maxX());
        return Rect(minX, window.minY(), std::max(0.0, window.maxX() - minX), window.height());
    }
    case DockEdge::right:
        // Here the origin stays and the far side is cut: with the dock starting at x 940, a window
        // from 0 to 1000 becomes 940 wide.
        return Rect(window.minX(), window.minY(), std::max(0.0, std::min(dock.minX(), window.maxX()) - window.minX()), window.height());
    case DockEdge::top:
        return Rect(window.minX(), window.minY(), window.width(), std::max(0.0, std::min(dock.minY(), window.maxY()) - window.minY()));
    }
    return window;
}

} // namespace palvo
