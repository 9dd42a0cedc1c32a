#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Shared.h"
#include "platform/PrivacyPermissions.h"
#include "platform/Screens.h"
#include "workspace/AppWindow.h"

#include <QHash>
#include <QList>

#include <optional>

namespace palvo {

// Keeps the dock's area free while the user chose to resize maximized windows: after
// every change of the other applications' windows, each window that fills its screen's
// usable area along at least two edges and reaches under the dock window is shortened
// so that it ends at the dock's inner edge. Nothing else is moved, and only while
// Accessibility is granted.
class WindowReservationService {
    PALVO_SHARED_INSTANCE(WindowReservationService)

public:
    enum class DockEdge { left, right, bottom, top };

    static constexpr double cooldownInterval = 0.25; // seconds a resized window is left alone
    static constexpr double matchTolerance = 1.0;    // below this a window already has its frame
    static constexpr double edgeTolerance = 2.0;     // below this two edges are flush

    ~WindowReservationService();

    // Sets up the observation of the setting and of the Accessibility status. Once.
    void start();
    // Whether the service watches the window list.
    bool isActive() const { return registrySubscription_.isActive(); }
    std::size_t cooldownCount() const { return static_cast<std::size_t>(windowCooldowns_.size()); }

    // One pass over the window list.
    void reserveDockArea(const QList<AppWindow>& windows);

    // The edge of the visible frame `visible` that the dock frame `dock` hugs.
    static std::optional<DockEdge> dockEdge(const Rect& dock, const Rect& visible);
    // The screen whose frame shares the largest area with `rect` (screen space).
    static std::optional<Screen> screenWithLargestOverlap(const Rect& rect);
    // The part of `window` that leaves the dock's area free (screen space).
    static Rect reservedFrame(DockEdge edge, const Rect& window, const Rect& dock);

private:
    WindowReservationService();

    void updateSubscription(std::optional<PermissionStatus> delivered);
    void subscribeToWindows();
    void unsubscribeFromWindows();

    CancellableSet cancellables_;
    Cancellable registrySubscription_;
    // Per window, the monotonic time before which it is not resized again.
    QHash<WindowID, double> windowCooldowns_;
    bool started_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo
