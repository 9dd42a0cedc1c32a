/*
 * Watches the XDND client messages that Qt dispatches and supplies a position message when an
 * entered window gets none. An enter records the target and source windows and schedules a check
 * for when control returns to the event loop. A position, leave or drop for that same window
 * settles the matter before the check runs. Otherwise the check asks the server where the pointer
 * is and sends the window a position built from that and the last action seen.
 */
#include "platform/linux/X11DragPositionRepair.h"

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <optional>
#endif

namespace palvo {

#ifdef PALVO_PLATFORM_HAS_XCB

namespace {

// Sees the drag messages as Qt dispatches them, one by one, before Qt handles each. A
// position Qt takes out of its queue early, to answer in place of an older one, never
// comes by here: an enter that no position follows through here is what that leaves.
class DragPositionRepair final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DragPositionRepair(xcb_connection_t* connection)
        : QObject(qGuiApp)
        , connection_(connection)
        , enter_(internAtom(connection, "XdndEnter"))
        , position_(internAtom(connection, "XdndPosition"))
        , leave_(internAtom(connection, "XdndLeave"))
        , drop_(internAtom(connection, "XdndDrop"))
        , copy_(internAtom(connection, "XdndActionCopy"))
    {
        qGuiApp->installNativeEventFilter(this);
    }

    // Returns false on every path, so Qt still handles each message itself.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events made by another client's SendEvent, as drag messages are: 161 &
        // 0x7f gives 33, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32)
            return false;
        if (client->type == enter_) {
            entered_ = Entered { client->window, client->data.data32[0], false };
            // Once Qt has handled what its queue holds now.
            QTimer::singleShot(0, this, [this] { answerForEnteredWindow(); });
        } else if (client->type == position_) {
            // Kept whichever window the position is for, so that a made-up position can ask for
            // the action the drag last asked for.
            action_ = client->data.data32[4];
            if (entered_ && entered_->window == client->window)
                entered_->positioned = true;
        } else if ((client->type == leave_ || client->type == drop_) && entered_ && entered_->window == client->window) {
            // The window test above keeps a late leave for the previous window from forgetting a
            // newer enter.
            entered_.reset();
        }
        return false;
    }

private:
    struct Entered {
        xcb_window_t window;
        xcb_window_t source;
        bool positioned;
    };

    void answerForEnteredWindow()
    {
        if (!entered_ || entered_->positioned)
            return;
        const Entered entered = *entered_;
        // Two quick enters schedule two checks that both look at the latest enter; setting this
        // makes the second one do nothing.
        entered_->positioned = true;
        xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, entered.window), nullptr);
        if (!pointer)
            return;
        xcb_client_message_event_t position {};
        position.response_type = XCB_CLIENT_MESSAGE;
        position.format = 32;
        position.window = entered.window;
        position.type = position_;
        position.data.data32[0] = entered.source;
        // Root x goes in the high half and y in the low half: (300, 200) becomes 0x012C00C8. Going
        // through 16 bits first keeps a negative y from spreading its sign bits over x.
        position.data.data32[2] = (std::uint32_t(std::uint16_t(pointer->root_x)) << 16) | std::uint16_t(pointer->root_y);
        position.data.data32[3] = XCB_CURRENT_TIME;
        position.data.data32[4] = action_ != XCB_ATOM_NONE ? action_ : copy_;
        std::free(pointer);
        // With an empty event mask the server delivers to the client that created the window,
        // which brings the message back through Qt's own queue.
        xcb_send_event(connection_, 0, entered.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&position));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_atom_t enter_;
    xcb_atom_t position_;
    xcb_atom_t leave_;
    xcb_atom_t drop_;
    xcb_atom_t copy_;
    xcb_atom_t action_ = XCB_ATOM_NONE;
    std::optional<Entered> entered_;
};

} // namespace

void repairDragPositionsOnQtConnection()
{
    // Stays null when there is no connection, so a later call tries again.
    static DragPositionRepair* installed = nullptr;
    if (installed)
        return;
    if (xcb_connection_t* connection = qtXcbConnection())
        installed = new DragPositionRepair(connection); // a child of the application
}

#else

void repairDragPositionsOnQtConnection() {}

#endif

} // namespace palvo
