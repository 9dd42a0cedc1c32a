// What the real desktop asks of the window manager (activating, minimizing, closing,
// moving windows, struts) and how it launches applications with their startup
// notification.

#include "platform/linux/x11/X11Desktop.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cstring>

namespace palvo {

namespace {

constexpr std::uint32_t kIconicState = 3; // ICCCM WM_STATE

} // namespace

// --- Requests ---------------------------------------------------------------------------------

void X11Desktop::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
    std::uint32_t d4)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    xcb_send_event(connection_->get(), 0, connection_->root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
}

void X11Desktop::activateWindow(xcb_window_t id)
{
    // Asked as a pager or task bar, which window managers obey without focus-stealing checks.
    xcb_ewmh_request_change_active_window(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, 0);
    flush();
}

void X11Desktop::minimizeWindow(xcb_window_t id)
{
    sendRootMessage(id, changeStateAtom_, kIconicState);
    flush();
}

void X11Desktop::restoreWindow(xcb_window_t id)
{
    // A client leaves the iconic state by mapping its window; the window manager sees the
    // request and shows it.
    xcb_map_window(connection_->get(), id);
    flush();
}

void X11Desktop::closeWindow(xcb_window_t id)
{
    xcb_ewmh_request_close_window(&ewmh_, connection_->screenNumber(), id, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    flush();
}

void X11Desktop::moveResizeWindow(xcb_window_t id, std::optional<Point> origin, std::optional<Size> size)
{
    std::uint32_t flags = 0;
    if (origin)
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
    if (size)
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    if (!flags)
        return;
    // Window managers keep a maximized window's frame: it leaves the maximized state
    // first, as a frame set on a zoomed window does elsewhere.
    if (const X11Window* w = window(id); w && (w->maximizedHorizontally || w->maximizedVertically))
        xcb_ewmh_request_change_wm_state(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_WM_STATE_REMOVE, ewmh_._NET_WM_STATE_MAXIMIZED_VERT,
            ewmh_._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    const auto round = [](double value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))); };
    // Static gravity: the coordinates are the client area's, as the frame reads them.
    xcb_ewmh_request_moveresize_window(&ewmh_, connection_->screenNumber(), id, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(flags), origin ? round(origin->x) : 0, origin ? round(origin->y) : 0,
        size ? round(std::max(1.0, size->width)) : 0, size ? round(std::max(1.0, size->height)) : 0);
    flush();
}

bool X11Desktop::honoursStruts()
{
    if (!honoursStruts_) {
        honoursStruts_ = false;
        xcb_ewmh_get_atoms_reply_t supported;
        if (ewmhReady_ && xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, connection_->screenNumber()), &supported, nullptr)) {
            for (std::uint32_t i = 0; i < supported.atoms_len; ++i)
                if (supported.atoms[i] == ewmh_._NET_WM_STRUT_PARTIAL || supported.atoms[i] == ewmh_._NET_WM_STRUT)
                    honoursStruts_ = true;
            xcb_ewmh_get_atoms_reply_wipe(&supported);
        }
    }
    return *honoursStruts_;
}

void X11Desktop::setStrut(xcb_window_t id, const std::optional<std::array<std::uint32_t, 12>>& strut)
{
    xcb_connection_t* c = connection_->get();
    if (!strut) {
        xcb_delete_property(c, id, ewmh_._NET_WM_STRUT_PARTIAL);
        xcb_delete_property(c, id, ewmh_._NET_WM_STRUT);
    } else {
        // The older property, for window managers that read only the four extents.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh_._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 32, 12, strut->data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh_._NET_WM_STRUT, XCB_ATOM_CARDINAL, 32, 4, strut->data());
    }
    flush();
}

void X11Desktop::toggleMaximized(xcb_window_t id)
{
    xcb_ewmh_request_change_wm_state(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_WM_STATE_TOGGLE, ewmh_._NET_WM_STATE_MAXIMIZED_VERT,
        ewmh_._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    flush();
}

void X11Desktop::setMarkedHidden(xcb_window_t id, bool marked)
{
    if (marked) {
        const std::uint32_t value = 1;
        xcb_change_property(connection_->get(), XCB_PROP_MODE_REPLACE, id, markAtom_, XCB_ATOM_CARDINAL, 32, 1, &value);
    } else {
        xcb_delete_property(connection_->get(), id, markAtom_);
    }
}

void X11Desktop::killClient(xcb_window_t id)
{
    xcb_kill_client(connection_->get(), id);
    flush();
}

std::optional<QString> X11Desktop::launch(const DesktopEntry& entry, const QList<QUrl>& urls)
{
    QByteArray id;
    if (entry.startupNotify) {
        static int launches = 0;
        const std::uint32_t time = XCB_CURRENT_TIME;
        id = QStringLiteral("palvo-%1-%2-%3-%4_TIME%5").arg(ownPid_).arg(hostName_, entry.executable).arg(++launches).arg(time).toUtf8();
        id.replace(' ', '_');
        // Values are quoted, with quotes and backslashes escaped.
        const auto quoted = [](const QString& value) {
            QByteArray text = value.toUtf8();
            text.replace('\\', "\\\\").replace('"', "\\\"");
            return '"' + text + '"';
        };
        broadcastStartupMessage("new: ID=" + quoted(QString::fromUtf8(id)) + " NAME=" + quoted(entry.name) + " SCREEN="
            + QByteArray::number(connection_->screenNumber()) + " BIN=" + quoted(entry.executable) + " APPLICATION_ID=" + quoted(entry.path));
        startupIds_.append(id);
    }
    auto failure = entries_->launch(entry.id, urls, id);
    if (failure) {
        // Nothing reports a failed open back to the user: the log is where it shows.
        static const Logger log(QStringLiteral("Launch"));
        log.error(QStringLiteral("Could not launch %1: %2").arg(entry.id, *failure));
        // A program that never started cannot end its notification.
        if (!id.isEmpty())
            broadcastStartupMessage("remove: ID=\"" + id + "\"");
    }
    return failure;
}

void X11Desktop::broadcastStartupMessage(const QByteArray& message)
{
    xcb_connection_t* c = connection_->get();
    if (!messageWindow_) {
        // Messages name a window of the sender's own.
        messageWindow_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, messageWindow_, connection_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const QByteArray text = message + '\0';
    const xcb_atom_t begin = connection_->atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = connection_->atom("_NET_STARTUP_INFO");
    // The message travels in chunks of 20 bytes, the first under its own type.
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = messageWindow_;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, static_cast<std::size_t>(std::min<qsizetype>(20, text.size() - offset)));
        xcb_send_event(c, 0, connection_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

void X11Desktop::flush()
{
    xcb_flush(connection_->get());
    // Replies read meanwhile may have queued events of a connection of our own.
    if (connection_->ownsConnection() && RunLoop::isInstalled()) {
        std::weak_ptr<X11Desktop> weak = weak_from_this();
        postToMain([weak] {
            if (auto self = weak.lock())
                self->processEvents();
        });
    }
}

} // namespace palvo
