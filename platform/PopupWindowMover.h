#pragma once

class QPoint;
class QWindow;

namespace palvo {

// Moves a window that no window manager handles (a tooltip following a tile that moves at
// every frame) more cheaply than QWindow does: Qt's move also rewrites the window
// manager's size hints, a request and a notification back for nobody, and asks the
// window system where the window landed after each move. Without an installed
// implementation, or where it declines, the caller moves the window through Qt.
class PopupWindowMover {
public:
    virtual ~PopupWindowMover() = default;
    // Moves the window's top-left corner to `position` (desktop coordinates, logical
    // pixels), keeping its size; the window's geometry follows once the window system
    // has moved it. False, and nothing moved, where it cannot: a window without its
    // platform window yet, one a window manager handles, a scaled screen.
    virtual bool move(QWindow& window, const QPoint& position) = 0;
};

} // namespace palvo
