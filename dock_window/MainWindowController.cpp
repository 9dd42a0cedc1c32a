#include "dock_window/MainWindowController.h"

#include "dock_window/DockEditorHintWindowController.h"
#include "dock_window/DockEditorOverlayWindowController.h"
#include "dock_window/MainWindow.h"
#include "dock_window/WindowSpaces.h"
#include "app_folders/AppFolderPresenters.h"
#include "app_folders/SmartOrganizeProgressChip.h"
#include "launchpad/LaunchpadPanelWindowController.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "tiles/TileNeighbours.h"

#include <QPointer>

#include <memory>
#include <optional>
#include "dock_window/ProfileSwitcherWindowController.h"
#include "dock_window/SearchKeyWindowLink.h"
#include "dock_window/StartMenuDockLink.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"
#include "window_previews/WindowSwitcherOverlayWindowController.h"

namespace palvo {

MainWindowController::MainWindowController(std::unique_ptr<MainWindow> window)
    : window_(std::move(window))
{
    if (!window_)
        return;
    // The overlay controllers of the list above join here, in that order.
    dockEditorOverlayWindowController_ = std::make_unique<DockEditorOverlayWindowController>(window_.get());
    dockEditorHintWindowController_ = std::make_unique<DockEditorHintWindowController>(window_.get());
    // Each overlay holds the dock shown through one hold of its own while it is open.
    auto launchpadHold = std::make_shared<std::optional<Cancellable>>();
    launchpadOverlayWindowController_ = std::make_unique<LaunchpadOverlayWindowController>(LaunchpadDockWindowLink {
        QPointer<QWindow>(window_.get()),
        [launchpadHold] {
            if (!*launchpadHold)
                *launchpadHold = DockInteractionHolds::shared().beginInteraction();
        },
        [launchpadHold] { launchpadHold->reset(); },
        [dock = QPointer<MainWindow>(window_.get())] { return dock ? dock->currentScreen() : std::nullopt; } });
    auto chipHold = std::make_shared<std::optional<Cancellable>>();
    smartOrganizeProgressChipWindowController_ = std::make_unique<SmartOrganizeProgressChipWindowController>(SmartOrganizeChipDockLink {
        QPointer<QWindow>(window_.get()),
        [chipHold] {
            if (!*chipHold)
                *chipHold = DockInteractionHolds::shared().beginInteraction();
        },
        [chipHold] { chipHold->reset(); },
        [](QWindow& chip, bool allSpaces) { applyWindowDesktops(chip, allSpaces); } });
    windowSwitcherOverlayWindowController_ = std::make_unique<WindowSwitcherOverlayWindowController>(window_.get());
    startMenuOverlayWindowController_ = std::make_unique<StartMenuOverlayWindowController>(startMenuDockLink(*window_));
    // The start menu's service exists from here on at the latest (its hot key with it).
    StartMenuService::shared();
    profileSwitcherWindowController_ = std::make_unique<ProfileSwitcherWindowController>(window_.get());
    launchpadInspectorWindowController_ = std::make_unique<LaunchpadInspectorWindowController>();
    // The search widget's field may make the dock window key while it is typed into.
    linkSearchKeyWindow(*window_);
    // The application folders' tiles open their popovers and list menus beside this window.
    AppFolderSurfaces::install();
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::showWindow()
{
    if (!window_)
        return;
    window_->show();
    if (dockEditorHintWindowController_)
        dockEditorHintWindowController_->schedulePresentation();
}

} // namespace palvo
