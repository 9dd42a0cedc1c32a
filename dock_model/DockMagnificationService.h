#pragma once

#include "dock_model/MagnificationGeometry.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/Observation.h"
#include "foundation/Shared.h"

#include <optional>

namespace palvo {

// The one magnification state of the process: a strength between 0 and 1 that eases
// in when the pointer enters the dock and out when it leaves, and the pointer's last
// location. The dock window feeds the pointer and starts the ramps; the tile container
// reads both (tracked) and sizes its tiles with `magnifiedTileSize`.
//
// A ramp lasts 0.15 s from its start, whatever distance it covers, eased out
// quadratically, stepped by a 60 Hz main-loop timer that exists only while a ramp runs.
// The pointer is published at most once per ramp interval too: a mouse reports moves
// faster than the dock draws, and every published location costs a layout pass of the
// whole dock. A move that comes an interval or more after the last publication is
// published at once (it stands for those that waited); one within the interval waits.
// While the pointer moves, the next move publishes it, so no timer of its own wakes the
// dock; when the pointer stops, the last location is published `pointerRestDelay` after
// the last publication, so the tiles always settle where the pointer stopped. While a
// ramp runs, its steps publish the pointer: each step then costs one layout pass for the
// strength and the pointer together.
// Main thread only.
class DockMagnificationService final {
    PALVO_SHARED_INSTANCE(DockMagnificationService)

public:
    static constexpr double rampDuration = 0.15;
    static constexpr double rampInterval = 1.0 / 60.0;
    // A step within this fraction of the duration from its end ends the ramp.
    static constexpr double rampEndTolerance = 1e-9;
    // Strength changes this small are not published (views would redraw for nothing).
    static constexpr double strengthTolerance = 1e-4;
    // Pointer moves smaller than this in both x and y are not published.
    static constexpr double pointerThreshold = 0.25;
    // Longer than the time between two moves of a moving pointer (a mouse reports one every
    // 1 to 10 ms), so that the timer runs out only once it has stopped.
    static constexpr double pointerRestDelay = 2 * rampInterval;

    ~DockMagnificationService();

    // Tracked: 0 = none, 1 = full.
    double strength() const { return strength_.get(); }
    // Tracked: the last pointer location, in the dock window's content-view coordinates
    // (origin top left, y down). It stays set while the strength eases out, so tiles
    // shrink back around where the pointer left, and is cleared when a ramp to 0 ends.
    std::optional<Point> pointerLocation() const { return pointerLocation_.get(); }
    // Stores the location as given; observers are told only when it differs.
    void setPointerLocation(std::optional<Point> location);

    // Stores `location` when no location is set or it moved by at least
    // `pointerThreshold` in x or in y. Returns true when it was stored.
    bool updatePointerLocation(Point location);

    // Starts a ramp from the current strength to `target`; does nothing when `target`
    // is the target of the running (or last) ramp, so repeated calls never restart it.
    void rampStrength(double target);
    void rampStrengthToZero() { rampStrength(0); }

    // What the dock window does on mouse-entered and mouse-moved: inside the chrome band
    // it updates the pointer (with the threshold, paced to the ramp interval) and ramps
    // to 1; outside it ramps to 0.
    void pointerMoved(Point location, bool insideChromeBand);
    // What the dock window does on mouse-exited.
    void pointerExited();

    // One step of the running ramp (the timer calls it every 1/60 s).
    void advanceRamp();

    // The size curve of MagnificationGeometry.h, reachable through the service too.
    static double magnifiedTileSize(const MagnificationGeometry& geometry, double base, double centre) noexcept
    {
        return palvo::magnifiedTileSize(geometry, base, centre);
    }

private:
    DockMagnificationService();
    void startRampTimer();
    // Publishes the location a paced move left waiting, if any.
    void publishPendingPointer();

    ObservationRegistrar registrar_;
    Tracked<double> strength_ { registrar_, 0.0 };
    Tracked<std::optional<Point>> pointerLocation_ { registrar_, std::nullopt };
    double rampSource_ = 0;
    double rampTarget_ = 0;
    double rampStart_ = 0;
    Cancellable rampTimer_;
    // Pointer pacing: when the last location was published, and the move waiting for the
    // next one, or for the pointer to rest.
    double lastPointerPublish_ = -rampInterval;
    std::optional<Point> pendingPointer_;
    Cancellable pointerPacing_;
};

} // namespace palvo
