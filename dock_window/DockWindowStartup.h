#pragma once

#include <memory>

namespace palvo {

class MainWindowController;

// Brings the dock window up for the application's start-up (its loader of the dock
// window) and for the snapshot tool, and keeps it for as long as it lives.
class DockWindowHost {
public:
    DockWindowHost();
    ~DockWindowHost();
    DockWindowHost(const DockWindowHost&) = delete;
    DockWindowHost& operator=(const DockWindowHost&) = delete;

    // Creates the dock window and its controller (once), with the tile store feeding the
    // tiles, and shows it. False when the window's view does not load.
    bool show();
    MainWindowController* controller() const { return controller_.get(); }

private:
    std::unique_ptr<MainWindowController> controller_;
};

} // namespace palvo
