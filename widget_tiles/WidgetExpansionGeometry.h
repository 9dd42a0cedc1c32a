#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetExpansionExtent.h"
#include "dock_model/model/WidgetKind.h"
#include "foundation/Geometry.h"
#include "tiles/TileNeighbours.h"

#include <optional>

namespace palvo {

// Sizes and placement of the expanded widget window. Rectangles are in the screen space
// (origin at the bottom left of the first screen, y upwards).
namespace widget_expansion {

inline constexpr double margin = 8; // transparent inset around the expanded widget
inline constexpr double slideDistance = 12;
inline constexpr double minimumUnit = 80;
inline constexpr double presentSeconds = 0.18;
inline constexpr double dismissSeconds = 0.18;
inline constexpr double graceSeconds = 0.12;

// Whole tiles the expanded widget covers: 5 x 2 for now playing, the plug-in's own
// extent for an external kind (3 x 3 when none is loaded), else 3 x 3.
WidgetExpansionExtent expansionExtent(const WidgetKind& kind);

// The side of one tile of the expanded widget: the source frame's width per tile or its
// height, whichever is smaller, never below 80 points.
double tileUnit(TileSpan span, Size sourceSize);

struct Layout {
    Size contentSize; // the widget itself
    Size windowSize; // the widget plus the margin on every side
    TileSpan span; // the span the expanded widget is drawn at
};
Layout layout(const WidgetKind& kind, TileSpan span, Size sourceSize);

// The origin of a window of `size` beside the tile `tile`, on `edge` of it, kept inside
// `visible` (the visible frame of the tile's screen; none when there is no screen).
Point origin(Size size, const Rect& tile, const std::optional<Rect>& visible, RectEdge edge);

// How far the window travels away from the dock while it slides in.
Point slideOffset(RectEdge edge);

// The visible frame of the first screen that meets `tile`, else the main screen's.
std::optional<Rect> visibleFrameFor(const Rect& tile);

} // namespace widget_expansion

} // namespace palvo
