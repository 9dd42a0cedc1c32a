#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"

#include <functional>
#include <optional>

namespace palvo {

// A mouse button pressed, wherever on the desktop.
struct PointerPress {
    // Where the pointer was (screen space).
    Point location;
    // Which button, as `PointerMonitor::pressedButtons` counts them: 1 the left, 2 the
    // right, 4 the middle button.
    unsigned button = 0;
    // The windowing system's time of the press, the clock of Qt's input events.
    quint64 timestamp = 0;
    bool operator==(const PointerPress&) const = default;
};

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

    // Runs `handler` with each press of the left, right or middle button, in any
    // application's window (Palvo's own included), until the token is cancelled or
    // dropped. None where the system does not tell of presses outside Palvo.
    [[nodiscard]] virtual Cancellable monitorPresses(std::function<void(const PointerPress& press)> handler)
    {
        (void)handler;
        return {};
    }
};

} // namespace palvo
