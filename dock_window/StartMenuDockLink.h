#pragma once

#include "start_menu/StartMenuOverlayWindowController.h"

namespace palvo {

class MainWindow;

// The start menu's view of the dock window: its edge, chrome frame and screen for the
// placement, and a hold of its own that keeps the dock shown.
StartMenuDockWindowLink startMenuDockLink(MainWindow& window);

} // namespace palvo
