#include "platform/linux/x11/X11Struts.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

std::uint32_t extent(double value) { return static_cast<std::uint32_t>(std::max(0.0, std::round(value))); }

// The last row or column of a run that starts at `from` and is `length` long.
std::uint32_t last(double from, double length) { return extent(std::round(from) + std::max(1.0, std::round(length)) - 1); }

} // namespace

std::array<std::uint32_t, 12> strutForBand(ReservedScreenEdge edge, const Rect& band, double rootWidth, double rootHeight)
{
    // left, right, top, bottom, left_start_y, left_end_y, right_start_y, right_end_y,
    // top_start_x, top_end_x, bottom_start_x, bottom_end_x
    std::array<std::uint32_t, 12> strut {};
    const Rect b = band.standardized();
    switch (edge) {
    case ReservedScreenEdge::left:
        strut[0] = extent(b.maxX());
        strut[4] = extent(b.minY());
        strut[5] = last(b.minY(), b.height());
        break;
    case ReservedScreenEdge::right:
        strut[1] = extent(rootWidth - b.minX());
        strut[6] = extent(b.minY());
        strut[7] = last(b.minY(), b.height());
        break;
    case ReservedScreenEdge::top:
        strut[2] = extent(b.maxY());
        strut[8] = extent(b.minX());
        strut[9] = last(b.minX(), b.width());
        break;
    case ReservedScreenEdge::bottom:
        strut[3] = extent(rootHeight - b.minY());
        strut[10] = extent(b.minX());
        strut[11] = last(b.minX(), b.width());
        break;
    }
    return strut;
}

Rect visibleFrameWithOwnBand(const Rect& screenFrame, const Rect& workArea, const Rect& band)
{
    const Rect area = workArea.standardized();
    const Rect own = band.standardized().intersection(screenFrame.standardized());
    if (own.isEmpty() || area.isEmpty())
        return workArea;
    // The band must touch the work area along a side, as a strut's band does.
    constexpr double kTouch = 1.0;
    const bool besideHorizontally = own.maxX() >= area.minX() - kTouch && own.minX() <= area.maxX() + kTouch;
    const bool besideVertically = own.maxY() >= area.minY() - kTouch && own.minY() <= area.maxY() + kTouch;
    if (!besideHorizontally || !besideVertically)
        return workArea;
    // Grow the work area across the band, along the axis the band lies on.
    double minX = area.minX(), maxX = area.maxX(), minY = area.minY(), maxY = area.maxY();
    if (own.minY() >= area.minY() - kTouch && own.maxY() <= area.maxY() + kTouch) {
        minX = std::min(minX, own.minX());
        maxX = std::max(maxX, own.maxX());
    } else {
        minY = std::min(minY, own.minY());
        maxY = std::max(maxY, own.maxY());
    }
    return Rect { minX, minY, maxX - minX, maxY - minY };
}

} // namespace palvo
