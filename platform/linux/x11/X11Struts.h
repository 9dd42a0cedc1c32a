#pragma once

#include "foundation/Geometry.h"
#include "platform/ScreenSpaceReservation.h"

#include <array>
#include <cstdint>

namespace palvo {

// The twelve values of _NET_WM_STRUT_PARTIAL that keep `band` free along `edge`: the
// extent from the root window's edge and the band's first and last row or column.
// `band` is in root coordinates (origin at the top left); `rootWidth` and `rootHeight`
// are the root window's size.
std::array<std::uint32_t, 12> strutForBand(ReservedScreenEdge edge, const Rect& band, double rootWidth, double rootHeight);

// A screen's visible frame as Palvo's own windows see it: the work area the window
// manager announces, with the band Palvo reserved itself given back where it borders
// on (or lies in) the work area. The dock stands in its own band, and measuring its
// place against a work area without it would push it off its edge. All rectangles in
// one space.
Rect visibleFrameWithOwnBand(const Rect& screenFrame, const Rect& workArea, const Rect& band);

} // namespace palvo
