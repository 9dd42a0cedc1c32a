#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

namespace palvo {

// Where the start menu panel stands: beside the dock's visible chrome on the dock's
// edge, clamped into the screen's visible frame. All rectangles in the screen space
// (origin at the bottom left, y growing upwards).
namespace StartMenuPlacement {

inline constexpr double mainPanelWidth = 440;
inline constexpr double sidePanelWidth = 280;
inline constexpr double sidePanelGap = 8;
inline constexpr double panelWidth = mainPanelWidth + sidePanelGap + sidePanelWidth;
inline constexpr double panelHeight = 680;
// Between the chrome and the panel, and the panel's margin inside the visible frame.
inline constexpr double gap = 8;

// `anchor` is the dock's chrome (or the dock window when it has none yet). Beside a
// left dock the panel's top is level with the anchor's top, 8 points right of it; beside
// a right dock 8 points left of it; above a bottom dock its left edge is level with the
// anchor's, 8 points above it (below a top dock, 8 points under it). The clamp keeps an
// 8-point margin; when the visible frame is too small, the upper limit wins. The result
// is whole points, rounded outwards.
Rect panelFrame(ResolvedDockWindowPosition edge, const Rect& anchor, const Rect& visibleFrame);

} // namespace StartMenuPlacement

} // namespace palvo
