#include "dock_window/MainWindowController.h"

#include "dock_window/MainWindow.h"
#include "dock_window/StartMenuDockLink.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"

namespace palvo {

MainWindowController::MainWindowController(std::unique_ptr<MainWindow> window)
    : window_(std::move(window))
{
    if (!window_)
        return;
    // The overlay controllers of the list above join here, in that order.
    startMenuOverlayWindowController_ = std::make_unique<StartMenuOverlayWindowController>(startMenuDockLink(*window_));
    // The start menu's service exists from here on at the latest (its hot key with it).
    StartMenuService::shared();
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::showWindow()
{
    if (window_)
        window_->show();
}

} // namespace palvo
