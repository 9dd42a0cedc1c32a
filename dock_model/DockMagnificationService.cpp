#include "dock_model/DockMagnificationService.h"

#include "foundation/RunLoop.h"

#include <cmath>

namespace palvo {

DockMagnificationService::DockMagnificationService() = default;

DockMagnificationService::~DockMagnificationService() = default;

void DockMagnificationService::setPointerLocation(std::optional<Point> location)
{
    pointerLocation_.set(location);
}

bool DockMagnificationService::updatePointerLocation(Point location)
{
    const std::optional<Point>& current = pointerLocation_.peek();
    if (current && std::abs(location.x - current->x) < pointerThreshold
        && std::abs(location.y - current->y) < pointerThreshold)
        return false;
    return pointerLocation_.set(location);
}

void DockMagnificationService::rampStrength(double target)
{
    // A target that is not a number would turn every tile size into one too.
    if (std::isnan(target) || target == rampTarget_)
        return;
    rampSource_ = strength_.peek();
    rampTarget_ = target;
    rampStart_ = RunLoop::main().now();
    startRampTimer();
}

void DockMagnificationService::pointerMoved(Point location, bool insideChromeBand)
{
    if (!insideChromeBand) {
        publishPendingPointer();
        rampStrengthToZero();
        return;
    }
    const double now = RunLoop::main().now();
    if (rampTimer_.isActive()) {
        // The ramp's next step publishes it together with the strength: one layout pass
        // of the dock for both, where two clocks would each ask for one.
        pointerPacing_.cancel();
        pendingPointer_ = location;
    } else if (now - lastPointerPublish_ >= rampInterval) {
        // The newest location stands for the one that waited.
        pointerPacing_.cancel();
        pendingPointer_.reset();
        if (updatePointerLocation(location))
            lastPointerPublish_ = now;
    } else {
        pendingPointer_ = location;
        if (!pointerPacing_.isActive())
            pointerPacing_ = RunLoop::main().schedule(lastPointerPublish_ + pointerRestDelay - now, [this] { publishPendingPointer(); });
    }
    rampStrength(1);
}

void DockMagnificationService::pointerExited()
{
    publishPendingPointer();
    rampStrengthToZero();
}

void DockMagnificationService::publishPendingPointer()
{
    pointerPacing_.cancel();
    if (!pendingPointer_)
        return;
    const Point location = *pendingPointer_;
    pendingPointer_.reset();
    if (updatePointerLocation(location))
        lastPointerPublish_ = RunLoop::main().now();
}

void DockMagnificationService::startRampTimer()
{
    if (rampTimer_.isActive())
        return; // a new ramp reuses the running timer
    // The token cancels the timer when the service goes away, so the job never outlives it.
    rampTimer_ = RunLoop::main().scheduleRepeating(rampInterval, [this] { advanceRamp(); });
}

void DockMagnificationService::advanceRamp()
{
    publishPendingPointer();
    double t = (RunLoop::main().now() - rampStart_) / rampDuration;
    if (!(t >= 0)) // earlier than the start, or not a number
        t = 0;
    else if (t > 1 - rampEndTolerance) // steps of 1/60 s add up to just under the duration
        t = 1;
    const double eased = 1 - (1 - t) * (1 - t);
    const double value = rampSource_ + (rampTarget_ - rampSource_) * eased;
    if (std::abs(value - strength_.peek()) > strengthTolerance)
        strength_.set(value);

    if (t >= 1) {
        if (std::abs(strength_.peek() - rampTarget_) > strengthTolerance)
            strength_.set(rampTarget_);
        if (rampTarget_ == 0)
            pointerLocation_.set(std::nullopt);
        rampTimer_.cancel();
    }
}

} // namespace palvo
