/*
 * Writes the blur-behind property on windows and keeps each window's request, so that it can be
 * written again when a compositor starts to announce the blur. Both setters reduce their argument
 * to a `BlurRequest`, which goes through `requests()` to `write()`. That step sends it only for a
 * window with a platform handle, while the blur is announced, and when it differs from the last
 * one sent. The event filter watches the root window's property, drops the cached answer when it
 * changes and replays the stored requests. Without XCB, requests are dropped and no blur is
 * reported.
 */
#include "platform/linux/X11WindowBackgroundBlur.h"

#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QRect>
#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <QAbstractNativeEventFilter>

#include <cstdlib>
#include <optional>
#endif

namespace palvo {

namespace {

// What a window asks for: no blur, the blur behind the whole window (an empty region on
// the property), or behind a region.
struct BlurRequest {
    bool blurs = false;
    QRect region;
    bool operator==(const BlurRequest&) const = default;
};

} // namespace

#ifdef PALVO_PLATFORM_HAS_XCB

// The requests of every window, written on the windows while the compositor announces
// the blur. Made on the first request, on the connection Qt draws with.
class X11WindowBackgroundBlur::Requests final : public QAbstractNativeEventFilter {
public:
    explicit Requests(xcb_connection_t* connection)
        : connection_(connection)
    {
        // Without a screen `root_` stays 0, and `announced()` then answers false without asking
        // the server.
        if (const xcb_setup_t* setup = xcb_get_setup(connection)) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
            if (screens.rem > 0)
                root_ = screens.data->root;
        }
        static const char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
        // The 0 has the server make the atom if nobody has yet, so the filter can recognise an
        // announcement that comes later.
        if (xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr)) {
            atom_ = reply->atom;
            std::free(reply);
        }
        qGuiApp->installNativeEventFilter(this);
    }

    xcb_connection_t* connection() const { return connection_; }

    // Whether the compositor announces the blur (asked of the server once, and again
    // after the announcement changes).
    bool announced()
    {
        // Empty means not asked yet. False is stored before asking, so a failed reply also counts
        // as an answer until the filter resets it.
        if (!announced_) {
            announced_ = false;
            if (atom_ != XCB_ATOM_NONE && root_ != 0) {
                if (xcb_list_properties_reply_t* reply
                    = xcb_list_properties_reply(connection_, xcb_list_properties(connection_, root_), nullptr)) {
                    const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
                    const int count = xcb_list_properties_atoms_length(reply);
                    for (int i = 0; i < count; ++i)
                        if (atoms[i] == atom_)
                            announced_ = true;
                    // `atoms` points into the reply, so it is freed only after the loop.
                    std::free(reply);
                }
            }
        }
        return *announced_;
    }

    void request(QWindow& window, const BlurRequest& request)
    {
        // Connected only on a window's first request, else every region change would add a
        // connection. The captured pointer serves only as a key, as the window is already being
        // destroyed when the signal comes.
        if (!requested_.contains(&window))
            QObject::connect(&window, &QObject::destroyed, &context_, [this, key = &window] {
                requested_.remove(key);
                written_.remove(key);
            });
        // Stored before writing: `write()` reads it from here, and it stays for a replay when
        // `write()` turns back.
        requested_.insert(&window, request);
        write(window);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || atom_ == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the bit that marks events sent by a client: 156 (28 + 128) is still the
        // property notification, 28.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == root_ && change->atom == atom_) {
            // A compositor that starts (or starts again) to blur reads the windows'
            // properties anew: write each again.
            announced_.reset();
            written_.clear();
            // A withdrawn announcement comes here too: the first window with a handle asks the
            // server again, and the others stop at the cached no.
            const QList<QWindow*> windows = requested_.keys();
            for (QWindow* window : windows)
                write(*window);
        }
        return false;
    }

private:
    void write(QWindow& window)
    {
        const auto requested = requested_.constFind(&window);
        // `announced()` comes last because it may wait for the server.
        if (requested == requested_.constEnd() || !window.handle() || !announced())
            return;
        const BlurRequest request = *requested;
        const auto written = written_.constFind(&window);
        if (written != written_.constEnd() && *written == request)
            return;
        written_.insert(&window, request);
        const auto id = static_cast<xcb_window_t>(window.winId());
        // No blur and blur everywhere differ on the server: the first removes the property, the
        // second leaves it present with no values.
        if (!request.blurs) {
            xcb_delete_property(connection_, id, atom_);
        } else if (request.region.isEmpty()) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom_, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        } else {
            const QRect& r = request.region;
            const uint32_t values[4] = { uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()), uint32_t(r.height()) };
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom_, XCB_ATOM_CARDINAL, 32, 4, values);
        }
        // XCB buffers requests; unflushed, the change would wait for other traffic.
        xcb_flush(connection_);
    }

    QObject context_; // ends the windows' connections with the requests
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    std::optional<bool> announced_;
    QHash<QWindow*, BlurRequest> requested_;
    QHash<QWindow*, BlurRequest> written_;
};

#else

class X11WindowBackgroundBlur::Requests { };

#endif

X11WindowBackgroundBlur::X11WindowBackgroundBlur() = default;

X11WindowBackgroundBlur::~X11WindowBackgroundBlur() = default;

void X11WindowBackgroundBlur::setBackgroundBlurRadius(QWindow& window, int radius)
{
    request(window, radius > 0, QRect());
}

void X11WindowBackgroundBlur::setBackgroundBlurRegion(QWindow& window, const QRect& region)
{
    // An empty region has to clear `blurs`, because `blurs` with an empty region means the whole
    // window.
    request(window, !region.isEmpty(), region);
}

X11WindowBackgroundBlur::Requests* X11WindowBackgroundBlur::requests()
{
#ifdef PALVO_PLATFORM_HAS_XCB
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return nullptr;
    // A different connection gets a fresh object, which starts with no stored requests.
    if (!requests_ || requests_->connection() != connection)
        requests_ = std::make_unique<Requests>(connection);
    return requests_.get();
#else
    return nullptr;
#endif
}

bool X11WindowBackgroundBlur::blursBehindWindows()
{
#ifdef PALVO_PLATFORM_HAS_XCB
    Requests* made = requests();
    return made && made->announced();
#else
    return false;
#endif
}

void X11WindowBackgroundBlur::request(QWindow& window, bool blurs, const QRect& region)
{
#ifdef PALVO_PLATFORM_HAS_XCB
    if (Requests* made = requests())
        made->request(window, { blurs, region });
#else
    (void)window;
    (void)blurs;
    (void)region;
#endif
}

} // namespace palvo
