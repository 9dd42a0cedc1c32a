#pragma once

#include "dock_model/MagnificationGeometry.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <memory>

namespace palvo {

// How far magnified tiles stretch the dock's chrome along its axis. The tile container
// reports the growth after each layout pass; the dock window's root view lengthens the
// chrome by it. Main thread only.
class DockChromeMetricsService final {
    PALVO_SHARED_INSTANCE(DockChromeMetricsService)

public:
    static constexpr double tolerance = 1e-4;

    ~DockChromeMetricsService();

    // Extra length along the axis the magnified tiles need beyond the unmagnified
    // layout; 0 while magnification does not apply.
    const Published<double>& alongAxisGrowth() const { return alongAxisGrowth_; }

    // Called during a layout pass: schedules its own assignment on a later turn of the
    // main queue, which assigns only when the value moved by more than 1e-4 by then.
    void reportAlongAxisGrowth(double growth);

    // The chrome the root view draws: `chromeSize` lengthened by `growth` along `axis`
    // (width for x, height for y) when both components of the chrome are positive,
    // magnification is on, the window does not span its whole edge and the growth is
    // positive; otherwise `chromeSize` unchanged. The two flags come from the settings
    // (the magnification setting, and the window's axis sizing being full-axis).
    static Size displayedChromeSize(Size chromeSize, double growth, MagnificationAxis axis, bool magnificationEnabled,
        bool windowSpansWholeAxis);

private:
    DockChromeMetricsService();

    Published<double> alongAxisGrowth_ { 0.0 };
    // Queued assignments hold the service through this weakly.
    std::shared_ptr<DockChromeMetricsService*> self_;
};

} // namespace palvo
