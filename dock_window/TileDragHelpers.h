#pragma once

#include "dock_window/TileDrag.h"

#include <vector>

// What the parts of a tile's drag share: a section's run as the drag shows it, as pointers
// into the world's lists.
namespace palvo::tile_drag {

std::vector<const Tile*> pinnedRun(const TileDragState& state, const TileDragWorld& world);
std::vector<const Tile*> trailingRun(const TileDragState& state, const TileDragWorld& world);

} // namespace palvo::tile_drag
