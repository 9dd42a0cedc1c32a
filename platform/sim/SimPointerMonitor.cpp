/*
 * Handlers are kept in shared records, and a simulated move or press stores the new location, then
 * posts one task per record to the main loop. Each task keeps its record alive and reads the
 * active flag only when it runs, so a handler cancelled in between stays silent. The monitor has
 * to be owned by a shared_ptr, because cancelling finds its list through weak_from_this.
 */
#include "platform/sim/SimPointerMonitor.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

Cancellable SimPointerMonitor::monitorPointer(std::function<void(Point location)> handler)
{
    if (refusesMonitors_ || !handler)
        return {};
    auto monitor = std::make_shared<Monitor>(Monitor { std::move(handler) });
    monitors_.push_back(monitor);
    std::weak_ptr<SimPointerMonitor> weak = weak_from_this();
    return Cancellable([weak, monitor] {
        // A move already on its way skips a monitor removed before it arrives.
        monitor->active = false;
        if (auto self = weak.lock())
            std::erase(self->monitors_, monitor);
    });
}

Cancellable SimPointerMonitor::monitorPresses(std::function<void(const PointerPress& press)> handler)
{
    if (refusesMonitors_ || !handler)
        return {};
    auto monitor = std::make_shared<PressMonitor>(PressMonitor { std::move(handler) });
    pressMonitors_.push_back(monitor);
    std::weak_ptr<SimPointerMonitor> weak = weak_from_this();
    return Cancellable([weak, monitor] {
        monitor->active = false;
        if (auto self = weak.lock())
            std::erase(self->pressMonitors_, monitor);
    });
}

void SimPointerMonitor::press(Point location, unsigned button, quint64 timestamp)
{
    location_ = location;
    // Without a run loop the location still changes, but no handler is told.
    if (!RunLoop::isInstalled())
        return;
    const PointerPress press { location, button, timestamp };
    // Move handlers hear nothing of a press, though it changes the location too.
    for (const auto& monitor : pressMonitors_)
        postToMain([monitor, press] {
            if (monitor->active)
                monitor->handler(press);
        });
}

void SimPointerMonitor::moveTo(Point location)
{
    location_ = location;
    if (!RunLoop::isInstalled())
        return;
    for (const auto& monitor : monitors_)
        postToMain([monitor, location] {
            if (monitor->active)
                monitor->handler(location);
        });
}

} // namespace palvo
