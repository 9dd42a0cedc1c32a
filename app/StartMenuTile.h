#pragma once

namespace palvo {

// Makes the dock's start menu tile (and the Finder tile's override) open and close the
// start menu: installs the tile's start menu neighbour backed by StartMenuService.
void installStartMenuTile();

} // namespace palvo
