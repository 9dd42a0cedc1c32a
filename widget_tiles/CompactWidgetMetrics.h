#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Geometry.h"

namespace palvo {

// The sizes the calendar and reminders widgets share in their compact faces, all taken
// from the shorter side of the offered space (never below 1 point), fonts capped.
struct CompactWidgetMetrics {
    double padding = 0;
    double spacing = 0;
    double stackSpacing = 0;
    double accentWidth = 0;
    double captionFontSize = 0;
    double titleFontSize = 0; // smaller at span one
    double heroFontSize = 0;
    double detailFontSize = 0;
    double iconSize = 0;
};
CompactWidgetMetrics compactWidgetMetrics(Size size, TileSpan span);

} // namespace palvo
