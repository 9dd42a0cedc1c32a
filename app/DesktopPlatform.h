#pragma once

#include "app/LaunchOptions.h"

#include <memory>

namespace palvo {

class SimDesktop;

// Which desktop the dock shows: the user's own session, or the simulated demo desktop.
enum class DesktopKind { real, simulated };

// What this machine offers whichever desktop the dock shows: detached processes and
// liveness (for the watchdog), the system Dock control (no system Dock runs here, so a
// relaunch does nothing, as in the watchdog), the reporting client (a local file) and
// the file manager's commands (scripts of other kinds are not available here).
void installHostFacilities();

// What touches the user's session: the login item. On a real desktop it is the XDG
// autostart entry; under the simulated desktop it is the simulated one, so a demo run
// never registers itself to start at login.
void installSessionFacilities(DesktopKind kind);

// What the display offers whichever desktop the dock shows: global hot keys (key grabs
// on X11, recorded ones without a display), the window server's blur behind the dock
// and, on an X11 session, the pointer.
void installDisplayFacilities();

// Installs everything the application asks of the operating system on this desktop:
// the simulated demo desktop for what Linux has no counterpart of (running applications
// and their windows, Accessibility, the window server, screens, permissions, the system
// Dock's world), then the host's facilities over it and the session's facilities of
// the simulated desktop.
// Alerts are installed by the executable, which links the widgets.
// Returns the demo desktop.
std::shared_ptr<SimDesktop> installDesktopPlatform();

// Chooses the desktop: the user's own X11 session when there is one with an EWMH window
// manager and the demo was not asked for; else the simulated demo desktop, as above.
// The real implementations of platform/linux go over either. Returns the demo desktop,
// or null when the user's own session is installed.
std::shared_ptr<SimDesktop> installDesktopPlatform(const LaunchOptions& options);

} // namespace palvo
