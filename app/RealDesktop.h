#pragma once

namespace palvo {

// Installs the user's own desktop when Palvo runs on an X11 display whose window
// manager announces EWMH (also an XWayland display of a Wayland session): running
// applications, windows, window actions, screens, Spaces and permissions come from the
// session. False, with nothing installed, when there is no such display.
bool installRealDesktopPlatform();

} // namespace palvo
