#pragma once

#include "dock_editor/DockEditModeService.h"
#include "dock_window/DropTracking.h"

#include <optional>
#include <span>

namespace palvo {

// Where a palette item dragged over the dock would land for a position along the dock's
// main axis: the pinned region first (every palette item may go there), then the trailing
// region when the item can be a trailing item; the index is the place among the section's
// stored tiles before the first tile whose midpoint lies beyond the position. None
// outside both regions.
std::optional<DockEditDropDestination> paletteDropDestination(const DropTrackingFrames& frames, const DropSections& sections,
    std::span<const QString> trailingRun, double position, bool mayDropInTrailing);

} // namespace palvo
