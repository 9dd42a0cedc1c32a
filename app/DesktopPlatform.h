#pragma once

#include <memory>

namespace palvo {

class SimDesktop;

// Installs everything the application asks of the operating system on this desktop:
// the simulated demo desktop for what Linux has no counterpart of (running applications
// and their windows, Accessibility, the window server, screens, permissions, the system
// Dock's world), then the real implementations of platform/linux over it where this
// desktop has them: the login item (an XDG autostart entry), detached processes and
// liveness (for the watchdog), the system Dock control (no system Dock runs here, so a
// relaunch does nothing, as in the watchdog), the reporting client (a local file) and,
// on an X11 session, the pointer.
// Alerts are installed by the executable, which links the widgets.
// Returns the demo desktop.
std::shared_ptr<SimDesktop> installDesktopPlatform();

} // namespace palvo
