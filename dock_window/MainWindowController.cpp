#include "dock_window/MainWindowController.h"

#include "dock_window/MainWindow.h"
#include "dock_window/ProfileSwitcherWindowController.h"

namespace palvo {

MainWindowController::MainWindowController(std::unique_ptr<MainWindow> window)
    : window_(std::move(window))
{
    if (!window_)
        return;
    // The overlay controllers of the list above join here, in that order.
    profileSwitcherWindowController_ = std::make_unique<ProfileSwitcherWindowController>(window_.get());
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::showWindow()
{
    if (window_)
        window_->show();
}

} // namespace palvo
