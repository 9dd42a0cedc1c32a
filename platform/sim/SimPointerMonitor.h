#pragma once

#include "platform/PointerMonitor.h"

#include <memory>
#include <vector>

namespace palvo {

// The simulated desktop's pointer: tests and tools put it where the user would
// (`moveTo`), and every installed monitor hears of the move on a later turn of the main
// run loop, as a real system would tell it.
class SimPointerMonitor final : public PointerMonitor, public std::enable_shared_from_this<SimPointerMonitor> {
public:
    std::optional<Point> pointerLocation() const override { return location_; }
    std::optional<unsigned> pressedButtons() const override { return pressedButtons_; }
    Cancellable monitorPointer(std::function<void(Point location)> handler) override;
    Cancellable monitorPresses(std::function<void(const PointerPress& press)> handler) override;

    // The user moves the pointer to `location` (screen space).
    void moveTo(Point location);
    // The user presses a button at `location` (which the pointer moves to); every
    // installed press monitor hears of it on a later turn.
    void press(Point location, unsigned button = 1, quint64 timestamp = 0);
    // The user holds these buttons (bit 0 the left), or lets them go with 0.
    void setPressedButtons(unsigned buttons) { pressedButtons_ = buttons; }
    // Monitors requested from now on are refused (as a system without the permission would).
    void setRefusesMonitors(bool refuses) { refusesMonitors_ = refuses; }

    // How many monitors are installed now.
    int activeMonitorCount() const { return static_cast<int>(monitors_.size()); }
    int activePressMonitorCount() const { return static_cast<int>(pressMonitors_.size()); }

private:
    struct Monitor {
        std::function<void(Point)> handler;
        bool active = true;
    };
    std::optional<Point> location_;
    unsigned pressedButtons_ = 0;
    bool refusesMonitors_ = false;
    std::vector<std::shared_ptr<Monitor>> monitors_;
    struct PressMonitor {
        std::function<void(const PointerPress&)> handler;
        bool active = true;
    };
    std::vector<std::shared_ptr<PressMonitor>> pressMonitors_;
};

} // namespace palvo
