#pragma once

#include "platform/PointerMonitor.h"

#include <memory>

namespace palvo {

// The pointer of an X11 session. Movements and presses anywhere on the desktop arrive as
// XInput 2 raw motion and raw button events selected on the root window, on a connection
// of its own whose socket wakes the main thread; each kind is selected only while a
// monitor of it is installed, so nothing wakes the process otherwise. Each burst of
// events read at once costs one pointer query, one call of each movement monitor and
// one call of each press monitor per press.
//
// Locations are flipped into the screen space with the height of the first screen of
// the installed `Screens` (the root window's origin is the first screen's top left).
class X11PointerMonitor final : public PointerMonitor {
public:
    // Connects to `displayName` (the session's display when empty); none when there is no
    // X server or it lacks XInput 2.2.
    static std::shared_ptr<X11PointerMonitor> connect(const char* displayName = nullptr);
    ~X11PointerMonitor() override;
    X11PointerMonitor(const X11PointerMonitor&) = delete;
    X11PointerMonitor& operator=(const X11PointerMonitor&) = delete;

    std::optional<Point> pointerLocation() const override;
    std::optional<unsigned> pressedButtons() const override;
    Cancellable monitorPointer(std::function<void(Point location)> handler) override;
    Cancellable monitorPresses(std::function<void(const PointerPress& press)> handler) override;

    // Whether raw motion is selected on the root window now (while monitors exist).
    bool isSelectingMotion() const;
    // Whether raw button presses are selected now (while press monitors exist).
    bool isSelectingPresses() const;

private:
    struct State;
    explicit X11PointerMonitor(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace palvo
