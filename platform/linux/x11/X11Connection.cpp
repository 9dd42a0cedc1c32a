/*
 * Wraps an xcb connection, borrowed from Qt or opened here, and passes its events to one handler.
 * The owned_ flag fixes the route: a borrowed connection is served by a native event filter on the
 * application, an opened one by a socket notifier that drains the queue. The same flag decides at
 * destruction whether to disconnect or only to remove the filter.
 */
#include "platform/linux/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

namespace palvo {

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber, bool owned)
    : connection_(connection)
    , screenNumber_(screenNumber)
    , owned_(owned)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Walks to the wanted screen: number 1 skips one root. A number past the last screen exhausts
    // the iterator and root_ stays 0.
    for (int i = 0; it.rem && i < screenNumber_; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        root_ = it.data->root;
    if (owned_) {
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { dispatchPending(); });
    } else if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11Connection::~X11Connection()
{
    // The notifier watches the connection's descriptor, so it must go before xcb_disconnect closes
    // that descriptor.
    notifier_.reset();
    if (owned_)
        xcb_disconnect(connection_);
    else if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::shared_ptr<X11Connection> X11Connection::fromQt()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    // Qt's connection uses the default screen of its display.
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        const QByteArray name(display);
        const int dot = name.lastIndexOf('.');
        const int colon = name.lastIndexOf(':');
        // A dot counts only after the colon: ":0.1" gives screen 1, while in "my.host:0" the dot
        // belongs to the host name and the screen stays 0.
        if (dot > colon && colon >= 0)
            screen = name.mid(dot + 1).toInt();
    }
    return std::shared_ptr<X11Connection>(new X11Connection(x11->connection(), screen, false));
}

std::shared_ptr<X11Connection> X11Connection::open(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        // xcb reports a failed connection through an error object, which still has to be released
        // with xcb_disconnect.
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<X11Connection>(new X11Connection(connection, screen, true));
}

xcb_atom_t X11Connection::atom(const char* name)
{
    const QByteArray key(name);
    auto it = atoms_.constFind(key);
    if (it != atoms_.constEnd())
        return *it;
    xcb_atom_t value = XCB_ATOM_NONE;
    // The first request for a name waits for the server's reply; the 0 asks the server to create
    // the atom if it does not exist yet.
    if (auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(key.size()), key.constData()), nullptr)) {
        value = reply->atom;
        std::free(reply);
    }
    atoms_.insert(key, value);
    return value;
}

void X11Connection::dispatchPending()
{
    if (!owned_)
        return;
    // Drains the whole queue, because xcb may have read events off the socket while waiting for a
    // reply, and those no longer make it readable. The handler's reference is valid only during
    // the call, as each event is freed right after.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if (handler_)
            handler_(*event);
        std::free(event);
    }
}

bool X11Connection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (handler_ && eventType == "xcb_generic_event_t" && message)
        handler_(*static_cast<const xcb_generic_event_t*>(message));
    return false; // Qt handles its own windows' events as ever
}

} // namespace palvo
