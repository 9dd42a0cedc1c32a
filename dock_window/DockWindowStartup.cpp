/*
 * Creates the window and its controller on the first call to show and reuses them on later calls.
 */
#include "dock_window/DockWindowStartup.h"

#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "tiles/TileNeighbours.h"

#include <QPointer>

namespace palvo {

DockWindowHost::DockWindowHost() = default;

// Defined here, where MainWindowController is a complete type, because the unique_ptr has to
// delete it.
DockWindowHost::~DockWindowHost() = default;

bool DockWindowHost::show()
{
    if (!controller_) {
        DockTileFeed::shared().followTileStore();
        controller_ = std::make_unique<MainWindowController>(std::make_unique<MainWindow>());
    }
    MainWindow* window = controller_->window();
    // After a failed load the controller stays, so another call checks the same window again.
    if (!window || window->status() != QQuickView::Ready)
        return false;
    controller_->showWindow();
    return true;
}

} // namespace palvo
