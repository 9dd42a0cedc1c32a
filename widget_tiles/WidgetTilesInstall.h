#pragma once

namespace palvo {

// Makes the dock draw widgets: the tile views show widget tiles, applications showing a
// widget and smart stacks through the widget views, and hovering them opens the
// expansion window.
void installWidgetTiles();

} // namespace palvo
