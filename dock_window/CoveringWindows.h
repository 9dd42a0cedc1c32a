#pragma once

#include "foundation/Geometry.h"
#include "platform/WindowServer.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace palvo {

// What covers the dock's screen: a window of another application that fills the
// screen's whole frame (full screen) or its whole visible frame (maximized).
struct CoveringWindows {
    bool fullscreen = false;
    bool maximized = false;
    bool operator==(const CoveringWindows&) const = default;
};

// A frame matches when its origin and size each differ by less than this many points.
inline constexpr double kCoveringWindowTolerance = 1.0;

// Looks through the window server's on-screen list (front to back) for windows of the
// ordinary layer (0) that belong to another process than `ownProcess` and match the
// screen's frame or visible frame (both in the screen space). Window bounds come in the
// top-left space and are flipped with the height of the first screen; a window manager's
// decorated frame stands for the bounds where it is given, and a window it holds full
// screen or maximized counts on the screen that holds most of it. Entries with a
// missing or malformed layer or bounds are skipped; an entry without an owner counts.
CoveringWindows detectCoveringWindows(const QList<WindowInfo>& windows, std::optional<std::int32_t> ownProcess,
    const Rect& screenFrame, const Rect& visibleFrame, double firstScreenHeight);

} // namespace palvo
