/*
 * Talks to the X11 window manager over Qt's own xcb connection: it writes a window's desktop hint,
 * reads the current desktop from a root window property, and watches that property through a
 * native event filter. followDockSpaceBehavior ties the hint to the dock's Spaces setting,
 * applying it once at the start and handing the same function to the change bridge. Without
 * PALVO_HAS_XCB, or on a platform other than xcb, writing does nothing, reading gives none and
 * observing returns an empty token.
 */
#include "dock_window/WindowSpaces.h"

#include "foundation/QmlBridge.h"
#include "settings_store/PalvoPreferences.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#ifdef PALVO_HAS_XCB
#include <QAbstractNativeEventFilter>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace palvo {

#ifdef PALVO_HAS_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name, std::size_t length)
{
    // Waits for the server's reply, so each lookup costs a round trip. The 0 asks the server to
    // create the atom when the name is not known yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(length), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// N counts the literal's closing zero, which must not become part of the atom's name:
// "_NET_WM_DESKTOP" has N 16 and sends 15 characters.
template <std::size_t N>
xcb_atom_t atom(xcb_connection_t* connection, const char (&name)[N])
{
    return atom(connection, name, N - 1);
}

// The desktop the window manager shows now; none when it does not say.
std::optional<std::uint32_t> readCurrentDesktop(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    // The offset 0 and length 1 count 32-bit units, so at most one four-byte value comes back.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<std::uint32_t> desktop;
    // A missing property still gets a reply, but with another type, and an empty one carries no
    // bytes. Both must be ruled out before four bytes are read.
    if (reply && reply->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(reply) >= 4)
        desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return desktop;
}

// An unknown desktop becomes 0, the first one in EWMH numbering, so that applyWindowDesktops has a
// value to write.
std::uint32_t currentDesktop(xcb_connection_t* connection, xcb_window_t root) { return readCurrentDesktop(connection, root).value_or(0); }

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection) { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

// The window manager's changes of the current desktop, as the root window's property
// notifications tell them.
class CurrentDesktopFilter final : public QAbstractNativeEventFilter {
public:
    CurrentDesktopFilter(xcb_window_t root, xcb_atom_t current, std::function<void()> changed)
        : root_(root)
        , current_(current)
        , changed_(std::move(changed))
    {
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by a client through SendEvent. Masking
        // it off lets such events match as well.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window == root_ && notify->atom == current_)
            changed_();
        // False lets Qt go on handling the event; this filter only listens.
        return false;
    }

private:
    xcb_window_t root_;
    xcb_atom_t current_;
    std::function<void()> changed_;
};

} // namespace
#endif

void applyWindowDesktops(QWindow& window, bool allDesktops)
{
#ifdef PALVO_HAS_XCB
    // A window without a platform handle is left alone, because winId() below would create one.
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
        // The message goes to the root window with both substructure masks, which is how it
        // reaches the window manager rather than the window itself.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
    }
    // xcb only buffers requests, so without the flush the change could wait until something else
    // flushes the connection.
    xcb_flush(connection);
#else
    (void)window;
    (void)allDesktops;
#endif
}

std::optional<std::uint32_t> currentVirtualDesktop()
{
#ifdef PALVO_HAS_XCB
    if (xcb_connection_t* connection = x11Connection())
        return readCurrentDesktop(connection, rootOf(connection));
#endif
    return std::nullopt;
}

Cancellable observeCurrentVirtualDesktop(QObject* receiver, std::function<void()> changed)
{
#ifdef PALVO_HAS_XCB
    xcb_connection_t* connection = x11Connection();
    if (!connection || !qGuiApp)
        return {};
    const xcb_window_t root = rootOf(connection);
    // The root's property changes reach this connection only when it asks for them; the
    // events it already receives there stay.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    // Setting the event mask replaces this connection's whole selection on the root window, so the
    // property bit is added to the bits just read back.
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // The filter can stay installed after the receiver is destroyed, so the guard is tested at
    // each notification.
    QPointer<QObject> guard(receiver);
    auto filter = std::make_shared<CurrentDesktopFilter>(root, atom(connection, "_NET_CURRENT_DESKTOP"), [guard, changed = std::move(changed)] {
        if (guard)
            changed();
    });
    qGuiApp->installNativeEventFilter(filter.get());
    // Qt stores only the raw filter pointer. The shared pointer captured here keeps the filter
    // alive for as long as the token's callback exists.
    return Cancellable([filter] {
        // The token may be cancelled after the application object is gone, when there is nothing
        // left to remove the filter from.
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(filter.get());
    });
#else
    (void)receiver;
    (void)changed;
    return {};
#endif
}

Cancellable followDockSpaceBehavior(QObject* receiver, QWindow& window, std::function<void(bool allDesktops)> applied)
{
    // The window is held weakly because a setting change can arrive after it has been destroyed;
    // apply then returns without calling applied.
    QPointer<QWindow> target(&window);
    auto apply = [target, applied = std::move(applied)] {
        if (!target)
            return;
        const bool allDesktops = PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces;
        // The callback hears the choice before the hint is written, and it is called even where
        // applyWindowDesktops does nothing.
        if (applied)
            applied(allDesktops);
        applyWindowDesktops(*target, allDesktops);
    };
    apply();
    return bridgeTrackedChanges(receiver, [] { PalvoPreferences::shared().windowSpaceBehavior(); }, apply);
}

} // namespace palvo
