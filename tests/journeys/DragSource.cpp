/*
 * Plays the source side of an XDND drag over a private XCB connection. `moveTo` finds the
 * drop-aware window under a point, tells it of the drag and waits for its status; `drop` then
 * sends the drop and waits for the finish. Both wait in `await`, which polls `handleEvents`, where
 * requests for the file list are answered and the target's replies are recorded. `target_` links
 * the calls: `moveTo` sets it and `drop` clears it, so a drop without a successful search before
 * it returns false.
 */
#include "tests/journeys/DragSource.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace palvo::journey {

namespace {

// Announced in the `XdndAware` property and again in the top byte of `XdndEnter`: 5 << 24 is
// 0x05000000.
constexpr quint32 kXdndVersion = 5;

} // namespace

DragSource::DragSource(QList<QUrl> urls) : urls_(std::move(urls))
{
    connection_ = xcb_connect(nullptr, nullptr);
    // `xcb_connect` returns an object even when it fails, so the error state has to be asked for.
    // After a failure `root_` and `window_` stay 0.
    if (!isConnected())
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    // Never mapped: the window only owns the selection and names the source in the messages.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
        nullptr);
    const quint32 version = kXdndVersion;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
    // The files wait in the drag's selection until the target asks for them.
    xcb_set_selection_owner(connection_, window_, atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

DragSource::~DragSource()
{
    // A connection in error must still be disconnected to free it; only the leave message needs a
    // working one.
    if (connection_) {
        if (target_ && isConnected())
            send(target_, atom("XdndLeave"), 0, 0, 0, 0);
        xcb_disconnect(connection_);
    }
}

xcb_atom_t DragSource::atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t DragSource::awareWindowAt(QPoint at)
{
    // Down the stack of windows under the point to the first that takes drops (a
    // top-level window inside the window manager's frame).
    xcb_window_t parent = root_;
    const xcb_atom_t aware = atom("XdndAware");
    // With a window manager's frame around the client, the first round finds the frame, which
    // lacks the property, and the second finds the client. The point stays in root coordinates, as
    // each round translates from the root.
    for (int depth = 0; depth < 16; ++depth) {
        auto* translated = xcb_translate_coordinates_reply(connection_,
            xcb_translate_coordinates(connection_, root_, parent, qint16(at.x()), qint16(at.y())), nullptr);
        const xcb_window_t child = translated ? translated->child : xcb_window_t(XCB_WINDOW_NONE);
        std::free(translated);
        if (child == xcb_window_t(XCB_WINDOW_NONE))
            return 0;
        auto* property = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, child, aware, XCB_ATOM_ATOM, 0, 1), nullptr);
        const bool found = property && property->type == XCB_ATOM_ATOM && xcb_get_property_value_length(property) >= 4;
        std::free(property);
        if (found)
            return child;
        parent = child;
    }
    return 0;
}

void DragSource::send(xcb_window_t to, xcb_atom_t type, quint32 d1, quint32 d2, quint32 d3, quint32 d4)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    event.data.data32[0] = window_;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool DragSource::handleEvents(xcb_atom_t awaited)
{
    bool arrived = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events sent by another client: a client message then arrives as 161,
        // and 161 & 0x7f gives 33.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            // None tells the requestor it was refused, and stands unless a branch below writes the
            // data.
            notify.property = XCB_ATOM_NONE;
            const xcb_atom_t targets = atom("TARGETS");
            const xcb_atom_t uriList = atom("text/uri-list");
            const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
            if (request->target == uriList) {
                QByteArray text;
                for (const QUrl& url : urls_)
                    text += url.toEncoded() + "\r\n";
                // The data must be in place before the notify goes out, since the requestor reads
                // the property on receiving it.
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request->requestor, property, uriList, 8, quint32(text.size()), text.constData());
                notify.property = property;
            } else if (request->target == targets) {
                const xcb_atom_t offered[] = { targets, uriList };
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
                notify.property = property;
            }
            xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(connection_);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == atom("XdndStatus"))
                accepts_ = (message->data.data32[1] & 1) != 0;
            if (message->type == atom("XdndFinished"))
                finishedAccepted_ = (message->data.data32[1] & 1) != 0;
            // Matching the sender keeps a late answer from a window the drag has left from ending
            // the wait.
            if (message->type == awaited && message->data.data32[0] == target_)
                arrived = true;
        }
        std::free(event);
    }
    return arrived;
}

bool DragSource::await(xcb_atom_t type, const std::function<void()>& serve)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Runs before each poll, on this thread, so a target that is pumped by `serve` gets its
        // turn to answer.
        if (serve)
            serve();
        if (handleEvents(type))
            return true;
        if (!isConnected())
            return false;
        QThread::msleep(10);
    }
    return false;
}

bool DragSource::moveTo(QPoint at, const std::function<void()>& serve)
{
    const xcb_window_t under = awareWindowAt(at);
    // Moving within the same window sends only another position. On a change the old answer is
    // dropped, so `accepts_` speaks for the new target.
    if (under != target_) {
        if (target_)
            send(target_, atom("XdndLeave"), 0, 0, 0, 0);
        target_ = under;
        accepts_ = false;
        // The version, and the one type offered (three fit in the message).
        if (target_)
            send(target_, atom("XdndEnter"), kXdndVersion << 24, atom("text/uri-list"), XCB_ATOM_NONE, XCB_ATOM_NONE);
    }
    if (!target_)
        return false;
    // x fills the high 16 bits and y the low ones: (100, 50) becomes 0x00640032. The mask keeps a
    // negative y out of x.
    send(target_, atom("XdndPosition"), 0, (quint32(at.x()) << 16) | quint32(at.y() & 0xffff), XCB_CURRENT_TIME, atom("XdndActionCopy"));
    return await(atom("XdndStatus"), serve);
}

bool DragSource::drop(const std::function<void()>& serve)
{
    if (!target_)
        return false;
    finishedAccepted_ = false;
    send(target_, atom("XdndDrop"), 0, XCB_CURRENT_TIME, 0, 0);
    const bool finished = await(atom("XdndFinished"), serve);
    // Cleared on a timeout too, so the next `moveTo` enters afresh and the destructor sends no
    // leave after a drop.
    target_ = 0;
    return finished && finishedAccepted_;
}

} // namespace palvo::journey
