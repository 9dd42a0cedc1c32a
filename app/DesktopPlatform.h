#pragma once

#include "app/LaunchOptions.h"

#include <memory>

namespace palvo {

class SimDesktop;

// Installs everything the application asks of the operating system on this desktop:
// the simulated demo desktop for what Linux has no counterpart of (running applications
// and their windows, Accessibility, the window server, screens, permissions, the system
// Dock's world), then the real implementations of platform/linux over it where this
// desktop has them: the login item (an XDG autostart entry), detached processes and
// liveness (for the watchdog), the system Dock control (no system Dock runs here, so a
// relaunch does nothing, as in the watchdog) and the reporting client (a local file).
// Alerts are installed by the executable, which links the widgets.
// Returns the demo desktop.
std::shared_ptr<SimDesktop> installDesktopPlatform();

// Chooses the desktop: the user's own X11 session when there is one with an EWMH window
// manager and the demo was not asked for; else the simulated demo desktop, as above.
// The real implementations of platform/linux go over either. Returns the demo desktop,
// or null when the user's own session is installed.
std::shared_ptr<SimDesktop> installDesktopPlatform(const LaunchOptions& options);

} // namespace palvo
