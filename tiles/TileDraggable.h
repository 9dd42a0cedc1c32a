#pragma once

#include "dock_model/Tile.h"

namespace palvo {

// Where a tile stands in the tile store's sections, as far as dragging it is concerned.
struct TileSectionMembership {
    bool pinned = false;   // a tile of the store's pinned section has its id
    bool trailing = false; // a tile of the store's trailing section has its id
};

// Whether the user may pick the tile up and drag it within the dock. Applications may be
// dragged (not the Finder, not one without an identifier); application folders only from
// the pinned section; widgets and smart stacks from either section; the launchpad, the
// start menu, spacers and dividers only while the dock is edited; folders and the Trash
// only from the trailing section while the dock is edited. Minimized windows and the
// running members of application folders never move.
bool isDraggable(const Tile& tile, TileSectionMembership membership, bool editing);

} // namespace palvo
