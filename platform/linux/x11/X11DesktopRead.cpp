// Reading windows' properties: every request for every window goes out first and the
// replies are collected after, so reading many windows costs about one round trip.
#include "platform/linux/x11/X11Desktop.h"

#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>

namespace palvo {

namespace {

// Owns one property reply: xcb allocates it with malloc, so the destructor frees it with
// std::free, which accepts null. A request that failed, as on a window that closed meanwhile,
// leaves reply null, and the accessors then report length 0 and no data. Keep each pointer in a
// single Reply, as a copy would free it again.
struct Reply {
    xcb_get_property_reply_t* reply = nullptr;
    ~Reply() { std::free(reply); }
    // Counts bytes, not items, whatever the property's format.
    int length() const { return reply ? xcb_get_property_value_length(reply) : 0; }
    const void* data() const { return reply ? xcb_get_property_value(reply) : nullptr; }
    // A property that is missing, or stored under another type than the one asked for, still gets
    // a reply, but without a value. Testing the length as well as the format turns both cases
    // down.
    bool isFormat(int format) const { return reply && reply->format == format && length() > 0; }
};

// Gives the first 32-bit value only. The callers choose the default for a window without the
// property.
std::optional<std::uint32_t> cardinal(const Reply& reply)
{
    if (!reply.isFormat(32) || reply.length() < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, reply.data(), 4);
    return value;
}

QList<xcb_atom_t> atoms(const Reply& reply)
{
    // Stays empty for an absent property, so callers can loop over it unchecked. Twelve bytes make
    // three atoms.
    QList<xcb_atom_t> result;
    if (!reply.isFormat(32))
        return result;
    const auto* values = static_cast<const xcb_atom_t*>(reply.data());
    for (int i = 0; i < reply.length() / 4; ++i)
        result.append(values[i]);
    return result;
}

QString text(const Reply& reply, bool utf8)
{
    if (!reply.isFormat(8))
        return {};
    const char* bytes = static_cast<const char*>(reply.data());
    int length = reply.length();
    // Some clients store the terminating zero with the string, and it would end up in the QString.
    // "ab" followed by two zeros is cut to length 2; zeros inside the text stay.
    while (length > 0 && bytes[length - 1] == '\0')
        --length;
    return utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

} // namespace

// Runs two loops over ids in the same order, so requests[i] holds the cookies of ids[i]. Windows
// that have gone are dropped, so the result can be shorter than ids and must be matched by id, not
// by position.
QList<X11Window> X11Desktop::readWindows(const QList<xcb_window_t>& ids) const
{
    xcb_connection_t* c = connection_->get();
    const xcb_window_t root = connection_->root();
    struct Requests {
        xcb_get_property_cookie_t pid, wmClass, netName, name, state, type, desktop, mark, machine, extents, strutPartial, strut;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    // Property lengths are asked for in units of four bytes: 1024 allows 4096 bytes of title, and
    // a longer one arrives cut off. The 1, 4 and 12 below are likewise counts of 32-bit values.
    constexpr std::uint32_t kLong = 1024;
    std::vector<Requests> requests;
    requests.reserve(static_cast<std::size_t>(ids.size()));
    for (xcb_window_t id : ids) {
        Requests r;
        r.pid = xcb_get_property(c, 0, id, ewmh_._NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1);
        r.wmClass = xcb_icccm_get_wm_class(c, id);
        r.netName = xcb_get_property(c, 0, id, ewmh_._NET_WM_NAME, utf8Atom_, 0, kLong);
        // Accepts whatever type the client used, since this older name may be Latin-1 or UTF-8.
        // The type in the reply decides the decoding later.
        r.name = xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kLong);
        r.state = xcb_get_property(c, 0, id, ewmh_._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
        r.type = xcb_get_property(c, 0, id, ewmh_._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 16);
        r.desktop = xcb_get_property(c, 0, id, ewmh_._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
        r.mark = xcb_get_property(c, 0, id, markAtom_, XCB_ATOM_CARDINAL, 0, 1);
        r.machine = xcb_get_property(c, 0, id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        r.extents = xcb_get_property(c, 0, id, ewmh_._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4);
        r.strutPartial = xcb_get_property(c, 0, id, ewmh_._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12);
        r.strut = xcb_get_property(c, 0, id, ewmh_._NET_WM_STRUT, XCB_ATOM_CARDINAL, 0, 4);
        r.geometry = xcb_get_geometry(c, id);
        // Geometry is relative to the parent, which is often the window manager's frame.
        // Translating the window's own point (0, 0) gives its place on the root instead.
        r.origin = xcb_translate_coordinates(c, id, root, 0, 0);
        requests.push_back(r);
    }

    QList<X11Window> result;
    result.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Requests& r = requests[static_cast<std::size_t>(i)];
        X11Window w;
        w.id = ids.at(i);
        // Every reply is collected before the window can be skipped. One left unread would stay
        // queued in the connection.
        Reply pid { xcb_get_property_reply(c, r.pid, nullptr) };
        xcb_icccm_get_wm_class_reply_t wmClass;
        // wmClass is filled in only when this succeeds, and its strings point into a reply it
        // owns. They are copied to QStrings and then wiped, which has to happen before the early
        // exit for windows that have gone.
        const bool hasClass = xcb_icccm_get_wm_class_reply(c, r.wmClass, &wmClass, nullptr);
        Reply netName { xcb_get_property_reply(c, r.netName, nullptr) };
        Reply name { xcb_get_property_reply(c, r.name, nullptr) };
        Reply state { xcb_get_property_reply(c, r.state, nullptr) };
        Reply type { xcb_get_property_reply(c, r.type, nullptr) };
        Reply desktop { xcb_get_property_reply(c, r.desktop, nullptr) };
        Reply mark { xcb_get_property_reply(c, r.mark, nullptr) };
        Reply machine { xcb_get_property_reply(c, r.machine, nullptr) };
        Reply extents { xcb_get_property_reply(c, r.extents, nullptr) };
        Reply strutPartial { xcb_get_property_reply(c, r.strutPartial, nullptr) };
        Reply strut { xcb_get_property_reply(c, r.strut, nullptr) };
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, r.geometry, nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(c, r.origin, nullptr);
        // Geometry tells whether the window is still there: any live window has one, while a
        // missing property is quite normal.
        const bool exists = geometry != nullptr;
        if (hasClass) {
            w.instance = QString::fromLocal8Bit(wmClass.instance_name);
            w.windowClass = QString::fromLocal8Bit(wmClass.class_name);
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }
        if (!exists) {
            std::free(origin);
            continue; // gone since it was listed
        }
        // 0 stands for a window that does not state its process.
        w.pid = static_cast<std::int32_t>(cardinal(pid).value_or(0));
        w.title = text(netName, true);
        // The older name serves only when the UTF-8 title is missing or empty.
        if (w.title.isEmpty())
            w.title = text(name, name.reply && name.reply->type == utf8Atom_);
        w.machine = text(machine, false);
        for (xcb_atom_t atom : atoms(state)) {
            if (atom == ewmh_._NET_WM_STATE_HIDDEN)
                w.iconic = true;
            else if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_HORZ)
                w.maximizedHorizontally = true;
            else if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_VERT)
                w.maximizedVertically = true;
            else if (atom == ewmh_._NET_WM_STATE_FULLSCREEN)
                w.fullScreen = true;
            else if (atom == ewmh_._NET_WM_STATE_SKIP_TASKBAR)
                w.skipTaskbar = true;
            else if (atom == ewmh_._NET_WM_STATE_ABOVE)
                w.above = true;
        }
        // The first type the window manager knows is the one that holds.
        for (xcb_atom_t atom : atoms(type)) {
            // Unknown types are passed over by the continue, so a vendor's type followed by DIALOG
            // gives dialog.
            if (atom == ewmh_._NET_WM_WINDOW_TYPE_NORMAL)
                w.kind = X11Window::Kind::normal;
            else if (atom == ewmh_._NET_WM_WINDOW_TYPE_DIALOG)
                w.kind = X11Window::Kind::dialog;
            else if (atom == ewmh_._NET_WM_WINDOW_TYPE_UTILITY)
                w.kind = X11Window::Kind::utility;
            else if (atom == ewmh_._NET_WM_WINDOW_TYPE_DOCK)
                w.kind = X11Window::Kind::dock;
            else if (atom == ewmh_._NET_WM_WINDOW_TYPE_DESKTOP)
                w.kind = X11Window::Kind::desktop;
            else
                continue;
            break;
        }
        // Catches windows that name types of which the loop knew none: a lone TOOLTIP becomes
        // other. A window with no type list at all keeps the kind it started with.
        if (auto types = atoms(type); !types.isEmpty() && w.kind == X11Window::Kind::normal && !types.contains(ewmh_._NET_WM_WINDOW_TYPE_NORMAL))
            w.kind = X11Window::Kind::other; // menus, tooltips, splash screens, toolbars
        // Without the property a window gets the value by which EWMH means all desktops.
        w.desktop = cardinal(desktop).value_or(0xFFFFFFFFu);
        w.markedHidden = cardinal(mark).value_or(0) != 0;
        // The window's position is its border's outer corner, as moves place it.
        const double x = (origin ? origin->dst_x : geometry->x) - geometry->border_width;
        // The translated point lies inside the border: with dst_y 101 and a border of 1, y is 100.
        const double y = (origin ? origin->dst_y : geometry->y) - geometry->border_width;
        w.frame = Rect(x, y, geometry->width, geometry->height);
        // Left, right, top, bottom: how far the decorations reach beyond the client.
        w.outerFrame = w.frame;
        // Four values take 16 bytes. A frame at (100, 200) of 800 by 600 with extents 1, 1, 30, 5
        // gives an outer frame at (99, 170) of 802 by 635. Without extents both frames are equal.
        if (extents.isFormat(32) && extents.length() >= 16) {
            std::uint32_t e[4] = {};
            std::memcpy(e, extents.data(), sizeof e);
            w.outerFrame = Rect(x - e[0], y - e[2], geometry->width + e[0] + e[1], geometry->height + e[2] + e[3]);
        }
        // The partial strut where there is one; the older four extents run the whole edge.
        if (strutPartial.isFormat(32) && strutPartial.length() >= 48) {
            // Twelve values of four bytes fill the array exactly, hence the 48 above.
            WindowStrut values {};
            std::memcpy(values.data(), strutPartial.data(), sizeof values);
            w.strut = values;
        } else if (strut.isFormat(32) && strut.length() >= 16) {
            std::array<std::uint32_t, 4> extents {};
            std::memcpy(extents.data(), strut.data(), sizeof extents);
            w.strut = strutFromExtents(extents);
        }
        // These two are raw pointers, so this way out and the early one each have to free them.
        std::free(geometry);
        std::free(origin);
        result.append(w);
    }
    return result;
}

} // namespace palvo
