#pragma once

#include <memory>

namespace palvo {

class MainWindow;
class StartMenuOverlayWindowController;

// Owns the dock window and the overlay window controllers that work beside it for the
// life of the window. Each overlay it creates is given the dock window, which it keeps
// weakly, for its placement and to hold the dock shown while it is open. Today it holds
// the window only: no overlay controller is created.
// Main thread only.
class MainWindowController {
public:
    // A controller without a window creates no overlays.
    explicit MainWindowController(std::unique_ptr<MainWindow> window);
    ~MainWindowController();
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    MainWindow* window() const { return window_.get(); }
    // Shows the dock window.
    void showWindow();

    StartMenuOverlayWindowController* startMenuOverlayWindowController() const { return startMenuOverlayWindowController_.get(); }

private:
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<StartMenuOverlayWindowController> startMenuOverlayWindowController_;
};

} // namespace palvo
