#include "dock_window/WindowBlur.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWindow>

#ifdef PALVO_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cmath>

namespace palvo {

void updateWindowBlur(QWindow& window, const Rect& region, int radius)
{
    (void)radius; // the compositor chooses the blur's radius
#ifdef PALVO_HAS_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const qreal ratio = window.devicePixelRatio();
    const QRect pixels(static_cast<int>(std::floor(region.x() * ratio)), static_cast<int>(std::floor(region.y() * ratio)),
        static_cast<int>(std::ceil(region.width() * ratio)), static_cast<int>(std::ceil(region.height() * ratio)));
    static QHash<QWindow*, QRect> applied;
    auto last = applied.constFind(&window);
    if (last != applied.constEnd() && *last == pixels)
        return;
    // Forgotten with the window; connected once, not on every change of the region (the
    // chrome changes length at every step of magnification).
    if (last == applied.constEnd())
        QObject::connect(&window, &QObject::destroyed, [key = &window] { applied.remove(key); });
    applied.insert(&window, pixels);

    xcb_connection_t* connection = x11->connection();
    // The atom is asked for once per connection: the region changes at every step of
    // magnification, and a round trip to the server each time stalls the frame.
    static xcb_connection_t* atomConnection = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atomConnection != connection || atom == XCB_ATOM_NONE) {
        static const char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
        if (!reply)
            return;
        atom = reply->atom;
        atomConnection = connection;
        free(reply);
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (pixels.isEmpty()) {
        xcb_delete_property(connection, id, atom);
    } else {
        const uint32_t values[4] = { uint32_t(pixels.x()), uint32_t(pixels.y()), uint32_t(pixels.width()),
            uint32_t(pixels.height()) };
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 4, values);
    }
    xcb_flush(connection);
#else
    (void)window;
    (void)region;
#endif
}

} // namespace palvo
