#include "dock_window/MainWindowController.h"

#include "dock_window/MainWindow.h"
#include "launchpad/LaunchpadOverlayWindowController.h"

#include <QPointer>

namespace palvo {

MainWindowController::MainWindowController(std::unique_ptr<MainWindow> window)
    : window_(std::move(window))
{
    if (!window_)
        return;
    // The overlay controllers of the list above join here, in that order.
    QPointer<MainWindow> dock(window_.get());
    launchpadOverlayWindowController_ = std::make_unique<LaunchpadOverlayWindowController>(LaunchpadDockWindowLink {
        QPointer<QWindow>(window_.get()),
        [dock] {
            if (dock)
                dock->beginInteraction();
        },
        [dock] {
            if (dock)
                dock->endInteraction();
        } });
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::showWindow()
{
    if (window_)
        window_->show();
}

} // namespace palvo
