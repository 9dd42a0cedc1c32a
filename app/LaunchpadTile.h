#pragma once

namespace palvo {

// Makes the dock's launchpad tile show and hide the launchpad: installs the tile's
// launchpad neighbour backed by LaunchpadOverlayService.
void installLaunchpadTile();

} // namespace palvo
