#include "dock_window/CoveringWindows.h"

#include <cmath>

namespace palvo {

namespace {

bool matches(const Rect& window, const Rect& target)
{
    return std::abs(window.minX() - target.minX()) < kCoveringWindowTolerance
        && std::abs(window.minY() - target.minY()) < kCoveringWindowTolerance
        && std::abs(window.width() - target.width()) < kCoveringWindowTolerance
        && std::abs(window.height() - target.height()) < kCoveringWindowTolerance;
}

} // namespace

CoveringWindows detectCoveringWindows(const QList<WindowInfo>& windows, std::optional<std::int32_t> ownProcess,
    const Rect& screenFrame, const Rect& visibleFrame, double firstScreenHeight)
{
    CoveringWindows found;
    for (const WindowInfo& info : windows) {
        if (info.layer != 0)
            continue;
        if (ownProcess && info.ownerPID == ownProcess)
            continue;
        if (!info.bounds || !info.bounds->x || !info.bounds->y || !info.bounds->width || !info.bounds->height)
            continue;
        const WindowBoundsEntry& b = *info.bounds;
        const Rect frame { *b.x, firstScreenHeight - (*b.y + *b.height), *b.width, *b.height };
        if (matches(frame, screenFrame))
            found.fullscreen = true;
        else if (matches(frame, visibleFrame))
            found.maximized = true;
        if (found.fullscreen && found.maximized)
            break;
    }
    return found;
}

} // namespace palvo
