#pragma once

#include "platform/WindowLayering.h"

namespace palvo {

// On X11 a window above the window manager's layers is one the window manager does not
// manage (override-redirect). The attribute takes effect when the window is mapped, so
// a change maps the window again. Such windows stand in the order they were made, and a
// window mapped again keeps its place: one that has to stay above another is restacked
// against it.
class X11WindowLayering final : public WindowLayering {
public:
    void setAboveFullScreenWindows(QWindow& window, bool above) override;
    void leaveWindowManagerStacking(QWindow& window) override;
    bool stackAbove(QWindow& window, QWindow& below) override;
};

} // namespace palvo
