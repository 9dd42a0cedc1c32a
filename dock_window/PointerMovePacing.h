#pragma once

#include "foundation/Cancellable.h"

#include <QMouseEvent>

#include <functional>
#include <memory>

namespace palvo {

// Moves of a pointer with no button down reach the dock's scene at most once a frame.
// The pointer's server reports a move about every 9 ms, and the scene looks for the items
// under the pointer at each one: the newest move within the interval waits for its end,
// and one that came after a quiet interval goes through at once. A move with a button down
// (a drag) always goes through, after the waiting one; the window lets the waiting move
// go first (`flush`) before other input, or forgets it (`drop`).
class PointerMovePacing {
public:
    using Deliver = std::function<void(QMouseEvent&)>;
    static constexpr double interval = 1.0 / 60.0;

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
    bool isHolding() const { return held_ != nullptr; }

private:
    Deliver deliver_;
    std::unique_ptr<QMouseEvent> held_;
    Cancellable release_;
    double lastDelivery_ = -interval;
};

} // namespace palvo
