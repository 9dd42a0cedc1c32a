#include "platform/linux/X11WindowBackgroundBlur.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace palvo {

void X11WindowBackgroundBlur::setBackgroundBlurRadius(QWindow& window, int radius)
{
#ifdef PALVO_PLATFORM_HAS_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (radius > 0) // an empty region stands for the whole window
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    else
        xcb_delete_property(connection, id, atom);
    xcb_flush(connection);
#else
    (void)window;
    (void)radius;
#endif
}

} // namespace palvo
