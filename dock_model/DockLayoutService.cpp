/*
 * Filters the layout numbers handed to it, so that subscribers hear only of changes above the
 * tolerance.
 */
#include "dock_model/DockLayoutService.h"

#include "foundation/RunLoop.h"

#include <cmath>

namespace palvo {

namespace {
// Measured against the last assigned value, so small steps add up: three of 0.00004 pass on the
// third. A NaN difference counts as no change.
bool differs(double a, double b) { return std::abs(a - b) > DockLayoutService::tolerance; }
} // namespace

DockLayoutService::DockLayoutService() = default;

void DockLayoutService::updateContentScale(double scale)
{
    if (std::isnan(scale))
        return;
    // For example, 1.3 becomes 1 and -0.2 becomes 0.
    const double clamped = scale <= 0 ? 0.0 : (scale > 1 ? 1.0 : scale);
    if (differs(contentScale_.get(), clamped))
        contentScale_.set(clamped);
}

void DockLayoutService::updateChromeSize(Size size)
{
    const Size& current = chromeSize_.get();
    if (differs(current.width, size.width) || differs(current.height, size.height))
        chromeSize_.set(size);
}

void DockLayoutService::updateTileCanvasFrame(const Rect& frame)
{
    // Standardising first makes two descriptions of the same area, one with a negative width,
    // compare equal.
    const Rect next = frame.standardized();
    const Rect current = tileCanvasFrame_.get().standardized();
    if (differs(current.x(), next.x()) || differs(current.y(), next.y()) || differs(current.width(), next.width())
        || differs(current.height(), next.height()))
        tileCanvasFrame_.set(frame);
}

void DockLayoutService::setCompactsWidgetsForOverflow(bool compacts)
{
    compactsWidgetsForOverflow_.setIfChanged(compacts);
}

} // namespace palvo
