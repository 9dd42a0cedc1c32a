#pragma once

class QWindow;

namespace palvo {

// Puts the window on every virtual desktop (`allDesktops`) or on the current one only,
// where the window manager follows the desktop hints (an EWMH window manager on X11).
// Elsewhere it does nothing. A window not shown yet takes the hint when it is mapped.
void applyWindowDesktops(QWindow& window, bool allDesktops);

} // namespace palvo
