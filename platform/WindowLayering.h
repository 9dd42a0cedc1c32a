#pragma once

#include "foundation/Cancellable.h"

class QWindow;

namespace palvo {

// Whether one of Palvo's windows stands above the full-screen windows of other
// applications, and how Palvo's windows that no window manager handles (tooltips,
// previews, popups) stand among each other. A window manager keeps a full-screen window
// above every panel; a dock revealed over one has to leave the window manager's layers.
// Without an installed implementation the window stays where the window manager keeps it.
class WindowLayering {
public:
    virtual ~WindowLayering() = default;
    // On: the window stands above every managed window, and is raised there again with
    // each call. Off: the window manager places it again.
    virtual void setAboveFullScreenWindows(QWindow& window, bool above) = 0;
    // Takes a window that is not shown yet out of the window manager's stacking, as
    // tooltips are: it stands among them, above every managed window.
    virtual void leaveWindowManagerStacking(QWindow& window) = 0;
    // Stands `window` (out of the window manager's stacking) directly above `below`, one
    // of Palvo's shown windows; false, with nothing changed, where it cannot.
    virtual bool stackAbove(QWindow& window, QWindow& below) = 0;
};

// Palvo's popups (the tiles' tooltips and previews: windows of the tooltip type) stand in
// the order they were shown or raised; a window kept above them stands above each one
// again as it is shown or raised, where a window layering is installed. Main thread only.

// Raises a popup above the others, and the windows kept above the popups above it.
void raisePopup(QWindow& popup);
// While the token lives, `window` is kept above the popups: at once above those shown,
// and above each one shown or raised later.
[[nodiscard]] Cancellable keepAbovePopups(QWindow& window);

} // namespace palvo
