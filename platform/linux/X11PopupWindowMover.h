#pragma once

#include "platform/PopupWindowMover.h"

#include <memory>

namespace palvo {

// Moves override-redirect windows (children of the root window that no window manager
// reparents) with one configure request on Qt's own connection. Their configure
// notifications then carry their place on the desktop, so they are handed to Qt as such:
// Qt otherwise asks the server for the window's position after each one, a round trip at
// every frame of a tooltip that follows a tile. Elsewhere (no X11 connection, a managed
// window, a scaled screen) it declines.
class X11PopupWindowMover final : public PopupWindowMover {
public:
    X11PopupWindowMover();
    ~X11PopupWindowMover() override;

    bool move(QWindow& window, const QPoint& position) override;

private:
    class Windows;
    std::unique_ptr<Windows> windows_;
};

} // namespace palvo
