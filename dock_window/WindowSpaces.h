#pragma once

#include "foundation/Cancellable.h"

#include <functional>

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

} // namespace palvo
