#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"

#include <functional>
#include <optional>

namespace palvo {

// The pointer over the whole desktop, outside Palvo's own windows too: where it is, and
// a monitor told of its movements. Locations are in the screen space (origin at the
// bottom left of the first screen, y upwards).
//
// A monitor is event-driven: it reports movements as the windowing system delivers
// them and costs nothing while the pointer rests. Handlers run on the main thread,
// never inside the stack of the call that installed them.
class PointerMonitor {
public:
    virtual ~PointerMonitor() = default;

    // The pointer's current location; none when the system cannot tell.
    virtual std::optional<Point> pointerLocation() const = 0;
    // The mouse buttons held now, whichever application has the pointer (a drag another
    // application runs included): bit 0 the left, bit 1 the right, bit 2 the middle
    // button. None when the system cannot tell.
    virtual std::optional<unsigned> pressedButtons() const = 0;

    // Runs `handler` with the pointer's location after it moved (a move, a drag or a
    // scroll), until the token is cancelled or dropped. None when the system refuses
    // a monitor (the token is then empty).
    [[nodiscard]] virtual Cancellable monitorPointer(std::function<void(Point location)> handler) = 0;
};

} // namespace palvo
