#pragma once

class QWindow;

namespace palvo {

// Whether one of Palvo's windows stands above the full-screen windows of other
// applications. A window manager keeps a full-screen window above every panel; a dock
// revealed over one has to leave the window manager's layers. Without an installed
// implementation the window stays where the window manager keeps it.
class WindowLayering {
public:
    virtual ~WindowLayering() = default;
    // On: the window stands above every managed window, and is raised there again with
    // each call. Off: the window manager places it again.
    virtual void setAboveFullScreenWindows(QWindow& window, bool above) = 0;
};

} // namespace palvo
