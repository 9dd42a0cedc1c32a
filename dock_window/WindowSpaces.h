#pragma once

#include "foundation/Cancellable.h"

#include <cstdint>
#include <functional>
#include <optional>

class QObject;
class QWindow;

namespace palvo {

// Puts the window on every virtual desktop (`allDesktops`) or on the current one only,
// where the window manager follows the desktop hints (an EWMH window manager on X11).
// Elsewhere it does nothing. A window not shown yet takes the hint when it is mapped.
void applyWindowDesktops(QWindow& window, bool allDesktops);

// Keeps a window beside the dock on the virtual desktops the dock's Spaces setting asks
// for: applies it now and after each change while `receiver` lives, telling `applied`
// whether that is every desktop.
[[nodiscard]] Cancellable followDockSpaceBehavior(QObject* receiver, QWindow& window, std::function<void(bool allDesktops)> applied);

// The virtual desktop the window manager shows now; none where it does not say (no EWMH
// window manager, no X11 session).
std::optional<std::uint32_t> currentVirtualDesktop();

// Calls `changed` each time the window manager shows another virtual desktop, while
// `receiver` lives and the token is kept. A window outside the window manager's stacking
// is shown on every desktop whatever its desktop hint says: its owner hides it itself
// while another desktop is shown.
[[nodiscard]] Cancellable observeCurrentVirtualDesktop(QObject* receiver, std::function<void()> changed);

} // namespace palvo
