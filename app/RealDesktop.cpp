#include "app/RealDesktop.h"

#ifdef PALVO_HAS_X11_DESKTOP
#include "platform/linux/x11/X11Desktop.h"
#endif

namespace palvo {

bool installRealDesktopPlatform()
{
#ifdef PALVO_HAS_X11_DESKTOP
    // Qt's own connection when Qt draws on X11; a connection of our own to $DISPLAY when
    // Qt draws on Wayland and the session offers XWayland.
    auto connection = X11Connection::fromQt();
    if (!connection)
        connection = X11Connection::open();
    if (!connection || !X11Desktop::hasEwmhWindowManager(*connection))
        return false;
    auto desktop = X11Desktop::create(connection, std::make_shared<DesktopEntries>(), QStringLiteral("verinalt.Palvo"));
    if (!desktop)
        return false;
    desktop->install();
    return true;
#else
    return false;
#endif
}

} // namespace palvo
