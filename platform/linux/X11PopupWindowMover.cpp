#include "platform/linux/X11PopupWindowMover.h"

#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <cstdlib>
#endif

namespace palvo {

#ifdef PALVO_PLATFORM_HAS_XCB

// The windows asked about, on the connection Qt draws with, and the override-redirect
// children of the root window among them, whose configure notifications tell their
// place on the desktop as it stands.
class X11PopupWindowMover::Windows final : public QAbstractNativeEventFilter {
public:
    explicit Windows(xcb_connection_t* connection)
        : connection_(connection)
    {
        qGuiApp->installNativeEventFilter(this);
    }

    xcb_connection_t* connection() const { return connection_; }

    // Asked of the server once per platform window: a window manager never places a
    // window that asks to be left alone, and never reparents it.
    bool isPopup(QWindow& window, xcb_window_t id)
    {
        const auto known = windows_.constFind(&window);
        if (known != windows_.constEnd() && known->id == id)
            return known->popup;
        if (known == windows_.constEnd())
            QObject::connect(&window, &QObject::destroyed, &context_, [this, key = &window] { forget(key); });
        else
            popups_.remove(known->id);
        bool popup = false;
        if (xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr)) {
            popup = attributes->override_redirect != 0;
            std::free(attributes);
        }
        if (popup) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), nullptr);
            popup = tree && tree->parent == tree->root;
            std::free(tree);
        }
        windows_.insert(&window, { id, popup });
        if (popup)
            popups_.insert(id);
        return popup;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (popups_.isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // Its position is the window's place on the desktop (its parent is the root
            // window). Marked as sent, Qt takes it as it stands instead of asking the
            // server where the window is.
            if (configure->event == configure->window && popups_.contains(configure->window))
                event->response_type |= 0x80;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // The server may give the identifier to another window.
            popups_.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Known {
        xcb_window_t id = 0;
        bool popup = false;
    };

    void forget(QWindow* window)
    {
        const auto known = windows_.constFind(window);
        if (known == windows_.constEnd())
            return;
        popups_.remove(known->id);
        windows_.erase(known);
    }

    QObject context_; // ends the windows' connections with the mover
    xcb_connection_t* connection_ = nullptr;
    QHash<QWindow*, Known> windows_;
    QSet<xcb_window_t> popups_;
};

#else

class X11PopupWindowMover::Windows { };

#endif

X11PopupWindowMover::X11PopupWindowMover() = default;

X11PopupWindowMover::~X11PopupWindowMover() = default;

bool X11PopupWindowMover::move(QWindow& window, const QPoint& position)
{
#ifdef PALVO_PLATFORM_HAS_XCB
    // On a scaled screen Qt's logical pixels are not the server's.
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle() || window.devicePixelRatio() != 1.0)
        return false;
    if (!windows_ || windows_->connection() != connection)
        windows_ = std::make_unique<Windows>(connection);
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!windows_->isPopup(window, id))
        return false;
    const uint32_t values[] = { static_cast<uint32_t>(position.x()), static_cast<uint32_t>(position.y()) };
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
    return true;
#else
    (void)window;
    (void)position;
    return false;
#endif
}

} // namespace palvo
