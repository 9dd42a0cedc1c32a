#pragma once

#include "foundation/Cancellable.h"

#include <QMouseEvent>

#include <functional>
#include <memory>

namespace palvo {

// Moves of a pointer with no button down reach the dock's scene at most once a frame.
// The pointer's server reports a move about every 9 ms, and the scene looks for the items
// under the pointer at each one. A move that comes an interval or more after the last one
// the scene took goes through at once (it stands for the one that waited); one within the
// interval waits. While the pointer moves, its next move lets it through, so no timer of
// its own wakes the dock; once it stops, the waiting move goes `restDelay` after the last.
// A move with a button down (a drag) always goes through, after the waiting one; the
// window lets the waiting move go first (`flush`) before other input, or forgets it (`drop`).
class PointerMovePacing {
public:
    using Deliver = std::function<void(QMouseEvent&)>;
    static constexpr double interval = 1.0 / 60.0;
    // Longer than the time between two moves of a moving pointer.
    static constexpr double restDelay = 2 * interval;

    explicit PointerMovePacing(Deliver deliver) : deliver_(std::move(deliver)) {}
    PointerMovePacing(const PointerMovePacing&) = delete;
    PointerMovePacing& operator=(const PointerMovePacing&) = delete;

    // True when `move` waits (the caller does not deliver it); false when it goes now,
    // the caller delivering it.
    bool hold(const QMouseEvent& move);
    // Delivers the waiting move, if any, now.
    void flush();
    // Forgets the waiting move, if any.
    void drop();

private:
    Deliver deliver_;
    std::unique_ptr<QMouseEvent> held_;
    Cancellable release_;
    double lastDelivery_ = -interval;
};

} // namespace palvo
