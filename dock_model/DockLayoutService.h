#pragma once

#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

namespace palvo {

// Layout numbers the dock window and its tile container hand to the views inside them,
// so each side computes a quantity once and the others redraw when it changes.
// Published values tell their subscribers on every assignment, so the update
// operations skip assignments that would change nothing visible (1e-4 or less).
// Main thread only.
class DockLayoutService final {
    PALVO_SHARED_INSTANCE(DockLayoutService)

public:
    static constexpr double tolerance = 1e-4;

    // Factor in [0, 1] by which the dock window shrinks its tiles so the dock fits its
    // screen edge; 1 when everything fits.
    const Published<double>& contentScale() const { return contentScale_; }
    // True while the dock's content is longer than its edge (widgets show compacted).
    const Published<bool>& compactsWidgetsForOverflow() const { return compactsWidgetsForOverflow_; }
    // The dock's chrome (background) as the dock window last computed it.
    const Published<Size>& chromeSize() const { return chromeSize_; }
    // The tile strip's frame in the window's view coordinates (origin top left), as the
    // tile container last measured it.
    const Published<Rect>& tileCanvasFrame() const { return tileCanvasFrame_; }

    // Clamps to [0, 1] (≤ 0 gives 0) and assigns when it moved by more than 1e-4.
    // A scale that is not a number changes nothing.
    void updateContentScale(double scale);
    // Assigns when the width or the height moved by more than 1e-4.
    void updateChromeSize(Size size);
    // Compares the standardised frames (x, y, width, height) and, when one of them moved
    // by more than 1e-4, assigns the frame as given.
    void updateTileCanvasFrame(const Rect& frame);
    // Assigns only when the value differs.
    void setCompactsWidgetsForOverflow(bool compacts);

private:
    DockLayoutService();

    Published<double> contentScale_ { 1.0 };
    Published<bool> compactsWidgetsForOverflow_ { false };
    Published<Size> chromeSize_ {};
    Published<Rect> tileCanvasFrame_ {};
};

} // namespace palvo
