#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace palvo {

// One connection to the X server and the events it delivers. Either Qt's own connection
// (when Qt draws on xcb: events arrive through Qt's native event filter) or a connection
// of its own to a display (an XWayland session where Qt draws on Wayland, the tests):
// then a socket notifier reads the events, and `dispatchPending` reads whatever the
// library already queued.
class X11Connection final : public QAbstractNativeEventFilter {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    // Qt's connection; null when Qt does not run on xcb.
    static std::shared_ptr<X11Connection> fromQt();
    // A connection of its own to `display` (empty: $DISPLAY); null when none can be made.
    static std::shared_ptr<X11Connection> open(const QByteArray& display = {});
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    bool ownsConnection() const { return owned_; }

    // The atom of a name, interned once.
    xcb_atom_t atom(const char* name);

    // Every event of the connection goes to the handler (one handler).
    void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }
    // Reads and handles the events the connection has queued (own connection only).
    void dispatchPending();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11Connection(xcb_connection_t* connection, int screenNumber, bool owned);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    int screenNumber_ = 0;
    bool owned_ = false;
    EventHandler handler_;
    QHash<QByteArray, xcb_atom_t> atoms_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace palvo
