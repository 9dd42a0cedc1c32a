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

std::optional<Rect> topLeftRect(const std::optional<WindowBoundsEntry>& b)
{
    if (!b || !b->x || !b->y || !b->width || !b->height)
        return std::nullopt;
    return Rect { *b->x, *b->y, *b->width, *b->height };
}

// A window the window manager holds maximized or full screen counts on the screen that
// holds most of it: its size is the window manager's choice (size steps, decorations),
// not necessarily the screen's to the point.
bool liesMostlyOn(const Rect& window, const Rect& screen)
{
    const Rect common = window.intersection(screen);
    return !common.isEmpty() && common.width() * common.height() * 2 > window.width() * window.height();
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
        // What the user sees of the window is the frame with its decorations, where the
        // window manager tells it.
        std::optional<Rect> bounds = topLeftRect(info.decoratedBounds);
        if (!bounds)
            bounds = topLeftRect(info.bounds);
        if (!bounds)
            continue;
        const Rect frame = bounds->flipped(firstScreenHeight);
        // The window manager's word decides where it gives one: on a screen without
        // panels a maximized window fills the whole screen and is still not full screen.
        const bool fullscreen = info.fullScreenByWindowManager ? liesMostlyOn(frame, screenFrame)
                                                                : !info.maximizedByWindowManager && matches(frame, screenFrame);
        const bool maximized = info.maximizedByWindowManager ? liesMostlyOn(frame, screenFrame) : matches(frame, visibleFrame);
        if (fullscreen)
            found.fullscreen = true;
        else if (maximized)
            found.maximized = true;
        if (found.fullscreen && found.maximized)
            break;
    }
    return found;
}

} // namespace palvo
