#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/Screens.h"

#include <optional>

namespace palvo {

// What the rest of the program needs to know of the dock window's place: its frame
// and screen (in the screen space, origin at the bottom left of the first screen) and
// whether it is shown. The dock window implements it and announces itself while it
// exists.
class DockWindowGeometry {
public:
    enum class VisibilityState { visible, hidden };

    virtual ~DockWindowGeometry() = default;
    virtual Rect frame() const = 0;
    virtual std::optional<Screen> screen() const = 0;
    virtual VisibilityState visibilityState() const = 0;
    // Whether the window manager keeps the dock's band free of other windows now (it
    // reserved it through the platform's screen-space reservation).
    virtual bool keepsBandFreeThroughWindowManager() const = 0;

    // Registers a dock window until the token is cancelled or dropped.
    [[nodiscard]] static Cancellable announce(DockWindowGeometry& window);
    // The first announced dock window that is still registered, or none.
    static DockWindowGeometry* current();
};

} // namespace palvo
