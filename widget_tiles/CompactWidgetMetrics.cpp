/*
 * Derives a tile's spacings, fonts and icon size from its shorter side, taken as at least 1 so
 * that none is zero.
 */
#include "widget_tiles/CompactWidgetMetrics.h"

#include <algorithm>

namespace palvo {

CompactWidgetMetrics compactWidgetMetrics(Size size, TileSpan span)
{
    const double side = std::max(1.0, std::min(size.width, size.height));
    CompactWidgetMetrics m;
    m.padding = 0.12 * side;
    m.spacing = 0.10 * side;
    m.stackSpacing = 0.05 * side;
    m.accentWidth = std::min(10.0, 0.09 * side);
    m.captionFontSize = std::min(11.0, 0.10 * side);
    // At a side of 100 the share is 17, capped to 14 for span one and 16 otherwise.
    m.titleFontSize = std::min(span == TileSpan::one ? 14.0 : 16.0, 0.17 * side);
    m.heroFontSize = std::min(26.0, 0.27 * side);
    m.detailFontSize = std::min(13.0, 0.12 * side);
    m.iconSize = std::min(28.0, 0.28 * side);
    return m;
}

} // namespace palvo
