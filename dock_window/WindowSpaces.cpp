#include "dock_window/WindowSpaces.h"

#include "foundation/QmlBridge.h"
#include "settings_store/PalvoPreferences.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#ifdef PALVO_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace palvo {

#ifdef PALVO_HAS_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name, std::size_t length)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(length), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

template <std::size_t N>
xcb_atom_t atom(xcb_connection_t* connection, const char (&name)[N])
{
    return atom(connection, name, N - 1);
}

// The desktop the window manager shows now (0 when it does not say).
std::uint32_t currentDesktop(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::uint32_t desktop = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return desktop;
}

} // namespace
#endif

void applyWindowDesktops(QWindow& window, bool allDesktops)
{
#ifdef PALVO_HAS_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t wmDesktop = atom(connection, "_NET_WM_DESKTOP");
    const std::uint32_t desktop = allDesktops ? 0xFFFFFFFFu : currentDesktop(connection, root);
    // The property is what the window manager reads when the window is mapped; a mapped
    // window is moved by asking the window manager.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, wmDesktop, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    if (window.isVisible()) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = wmDesktop;
        message.data.data32[0] = desktop;
        message.data.data32[1] = 1; // from an application
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
#else
    (void)window;
    (void)allDesktops;
#endif
}

Cancellable followDockSpaceBehavior(QObject* receiver, QWindow& window, std::function<void(bool allDesktops)> applied)
{
    QPointer<QWindow> target(&window);
    auto apply = [target, applied = std::move(applied)] {
        if (!target)
            return;
        const bool allDesktops = PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces;
        if (applied)
            applied(allDesktops);
        applyWindowDesktops(*target, allDesktops);
    };
    apply();
    return bridgeTrackedChanges(receiver, [] { PalvoPreferences::shared().windowSpaceBehavior(); }, apply);
}

} // namespace palvo
