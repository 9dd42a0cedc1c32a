#pragma once

#include <memory>

namespace palvo {

class DockEditorHintWindowController;
class DockEditorOverlayWindowController;
class LaunchpadInspectorWindowController;
class LaunchpadOverlayWindowController;
class MainWindow;
class ProfileSwitcherWindowController;
class SmartOrganizeProgressChipWindowController;
class StartMenuOverlayWindowController;
class WindowSwitcherOverlayWindowController;

// Owns the dock window and the overlay window controllers that work beside it for the
// life of the window. Each overlay it creates is given the dock window, which it keeps
// weakly, for its placement and to hold the dock shown while it is open.
//
// The overlays are created in this order, each with the dock window unless said
// otherwise:
//   1. dockEditorOverlayWindowController       (dock editing: the editor gallery)
//   2. dockEditorHintWindowController          (dock editing: the edit-mode hint chip)
//   3. launchpadOverlayWindowController        (launchpad)
//   4. smartOrganizeProgressChipWindowController (folders: the smart organizer's chip)
//   5. windowSwitcherOverlayWindowController   (window previews: registers the switcher's hot keys)
//   6. startMenuOverlayWindowController        (start menu: its hot key, recent applications and files)
//   7. profileSwitcherWindowController         (profiles)
//   8. launchpadInspectorWindowController      (launchpad; created without the dock window)
// and then the shared start menu service is made to exist (its creation registers the
// start-menu hot key). An overlay whose subsystem this build lacks is absent.
// Main thread only.
class MainWindowController {
public:
    // A controller without a window creates no overlays.
    explicit MainWindowController(std::unique_ptr<MainWindow> window);
    ~MainWindowController();
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    MainWindow* window() const { return window_.get(); }
    // Shows the dock window and schedules the edit-mode hint.
    void showWindow();

    // The overlay controllers created so far.
    int overlayControllerCount() const
    {
        return (dockEditorOverlayWindowController_ ? 1 : 0) + (dockEditorHintWindowController_ ? 1 : 0) + (launchpadOverlayWindowController_ ? 1 : 0)
            + (smartOrganizeProgressChipWindowController_ ? 1 : 0) + (windowSwitcherOverlayWindowController_ ? 1 : 0) + (startMenuOverlayWindowController_ ? 1 : 0)
            + (profileSwitcherWindowController_ ? 1 : 0) + (launchpadInspectorWindowController_ ? 1 : 0);
    }
    DockEditorOverlayWindowController* dockEditorOverlayWindowController() const { return dockEditorOverlayWindowController_.get(); }
    DockEditorHintWindowController* dockEditorHintWindowController() const { return dockEditorHintWindowController_.get(); }
    LaunchpadOverlayWindowController* launchpadOverlayWindowController() const { return launchpadOverlayWindowController_.get(); }
    WindowSwitcherOverlayWindowController* windowSwitcherOverlayWindowController() const { return windowSwitcherOverlayWindowController_.get(); }
    StartMenuOverlayWindowController* startMenuOverlayWindowController() const { return startMenuOverlayWindowController_.get(); }
    ProfileSwitcherWindowController* profileSwitcherWindowController() const { return profileSwitcherWindowController_.get(); }
    SmartOrganizeProgressChipWindowController* smartOrganizeProgressChipWindowController() const { return smartOrganizeProgressChipWindowController_.get(); }
    LaunchpadInspectorWindowController* launchpadInspectorWindowController() const { return launchpadInspectorWindowController_.get(); }

private:
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<DockEditorOverlayWindowController> dockEditorOverlayWindowController_;
    std::unique_ptr<DockEditorHintWindowController> dockEditorHintWindowController_;
    std::unique_ptr<LaunchpadOverlayWindowController> launchpadOverlayWindowController_;
    std::unique_ptr<SmartOrganizeProgressChipWindowController> smartOrganizeProgressChipWindowController_;
    std::unique_ptr<WindowSwitcherOverlayWindowController> windowSwitcherOverlayWindowController_;
    std::unique_ptr<StartMenuOverlayWindowController> startMenuOverlayWindowController_;
    std::unique_ptr<ProfileSwitcherWindowController> profileSwitcherWindowController_;
    std::unique_ptr<LaunchpadInspectorWindowController> launchpadInspectorWindowController_;
};

} // namespace palvo
