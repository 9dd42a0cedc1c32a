/*
 * Spaces out buttonless pointer moves by keeping a copy of the newest early one, which a timer, a
 * flush or a later move resolves. Direct and delayed deliveries both restart the interval through
 * lastDelivery_.
 */
#include "dock_window/PointerMovePacing.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

bool PointerMovePacing::hold(const QMouseEvent& move)
{
    const double now = RunLoop::main().now();
    if (move.buttons() != Qt::NoButton) {
        flush();
        lastDelivery_ = now;
        return false;
    }
    if (now - lastDelivery_ >= interval) {
        // The waiting move is older than this one, which stands for both.
        held_.reset();
        release_.cancel();
        lastDelivery_ = now;
        return false;
    }
    held_.reset(static_cast<QMouseEvent*>(move.clone()));
    // A newer waiting move replaces the event but not the running timer, which counts from the
    // last delivery: 10 ms after it, the delay is about 33.3 - 10 = 23.3 ms.
    if (!release_.isActive())
        release_ = RunLoop::main().schedule(std::max(0.0, lastDelivery_ + restDelay - now), [this] { flush(); });
    return true;
}

void PointerMovePacing::drop()
{
    release_.cancel();
    held_.reset();
}

void PointerMovePacing::flush()
{
    release_.cancel();
    if (!held_)
        return;
    // Taken out before delivery, so held_ is already empty if deliver_ leads back into this class.
    const std::unique_ptr<QMouseEvent> move = std::move(held_);
    lastDelivery_ = RunLoop::main().now();
    deliver_(*move);
}

} // namespace palvo
