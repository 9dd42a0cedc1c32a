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
