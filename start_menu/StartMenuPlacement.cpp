/*
 * Picks a position beside the anchor for the dock's edge, moves it inside the visible frame and
 * rounds the result to whole points.
 */
#include "start_menu/StartMenuPlacement.h"

#include <algorithm>
#include <cmath>

namespace palvo::StartMenuPlacement {

Rect panelFrame(ResolvedDockWindowPosition edge, const Rect& anchor, const Rect& visibleFrame)
{
    double x = anchor.minX();
    double y = anchor.maxY() + gap;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        x = anchor.maxX() + gap;
        y = anchor.maxY() - panelHeight;
        break;
    case ResolvedDockWindowPosition::right:
        x = anchor.minX() - panelWidth - gap;
        y = anchor.maxY() - panelHeight;
        break;
    case ResolvedDockWindowPosition::top:
        y = anchor.minY() - panelHeight - gap;
        break;
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    // The min is applied last: in a visible frame spanning 0 to 700, x = 8 is cut to 700 - 728 - 8
    // = -36, so the panel overhangs on the left.
    x = std::min(visibleFrame.maxX() - panelWidth - gap, std::max(x, visibleFrame.minX() + gap));
    y = std::min(visibleFrame.maxY() - panelHeight - gap, std::max(y, visibleFrame.minY() + gap));
    const double left = std::floor(x);
    const double bottom = std::floor(y);
    return { left, bottom, std::ceil(x + panelWidth) - left, std::ceil(y + panelHeight) - bottom };
}

} // namespace palvo::StartMenuPlacement
