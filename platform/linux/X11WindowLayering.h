#pragma once

#include "platform/WindowLayering.h"

namespace palvo {

// On X11 a window above the window manager's layers is one the window manager does not
// manage (override-redirect). The attribute takes effect when the window is mapped, so
// a change maps the window again.
class X11WindowLayering final : public WindowLayering {
public:
    void setAboveFullScreenWindows(QWindow& window, bool above) override;
};

} // namespace palvo
