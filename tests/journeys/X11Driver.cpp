/*
 * Drives an X server through one xcb connection, as a user and a window manager's client would.
 * Windows are read by querying the server: lists of ids come from root properties or the window
 * tree, and a common step fills in each window's details. Input is injected with XTest, while
 * changes to windows and desktops are only requested, by messages sent to the root window. Queries
 * block until their reply arrives. Whatever uses the root window needs a successful connection, so
 * isConnected() must hold before those methods are called.
 */
#include "tests/journeys/X11Driver.h"

#include <QHash>

#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace palvo::journey {

namespace {

// xcb allocates replies with malloc, so they have to go back through free; the default delete
// would be wrong here.
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPointer<Reply> own(Reply* reply)
{
    // A failed request gives a null reply, which stays a null pointer here; callers test for that,
    // and the deleter does not run on null.
    return ReplyPointer<Reply>(reply, &std::free);
}

// The keysyms of the keys a journey presses by name; printable ASCII is its own keysym.
quint32 keysymOf(const QString& name)
{
    static const QHash<QString, quint32> named {
        { QStringLiteral("Return"), 0xff0d }, { QStringLiteral("Escape"), 0xff1b }, { QStringLiteral("Tab"), 0xff09 },
        { QStringLiteral("BackSpace"), 0xff08 }, { QStringLiteral("Delete"), 0xffff }, { QStringLiteral("space"), 0x20 },
        { QStringLiteral("Left"), 0xff51 }, { QStringLiteral("Up"), 0xff52 }, { QStringLiteral("Right"), 0xff53 },
        { QStringLiteral("Down"), 0xff54 }, { QStringLiteral("Home"), 0xff50 }, { QStringLiteral("End"), 0xff57 },
        { QStringLiteral("F11"), 0xffc8 }, { QStringLiteral("Shift_L"), 0xffe1 }, { QStringLiteral("Control_L"), 0xffe3 },
        { QStringLiteral("Alt_L"), 0xffe9 }, { QStringLiteral("Super_L"), 0xffeb },
    };
    if (auto it = named.constFind(name); it != named.constEnd())
        return *it;
    // A single character is its own code, so "a" gives 0x61. Longer names missing from the table
    // fall through to 0, which keycode() treats as no such key.
    if (name.size() == 1 && name.at(0).unicode() >= 0x20 && name.at(0).unicode() < 0x7f)
        return name.at(0).unicode();
    return 0;
}

} // namespace

X11Driver::X11Driver()
{
    int screenNumber = 0;
    // A null display name means the DISPLAY variable. xcb_connect returns an object even when it
    // fails, so failure shows only through xcb_connection_has_error, and the destructor must
    // disconnect in that case too.
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Screens are records of varying length, so the one DISPLAY chose can be reached only by
    // stepping through them. The pointer kept in screen_ belongs to the connection and is valid as
    // long as it is open.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    screen_ = it.data;
}

X11Driver::~X11Driver()
{
    if (connection_)
        xcb_disconnect(connection_);
}

QSize X11Driver::screenSize() const { return screen_ ? QSize(screen_->width_in_pixels, screen_->height_in_pixels) : QSize(); }

xcb_atom_t X11Driver::atom(const char* name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet. Each call is a
    // round trip, as no atoms are cached.
    auto reply = own(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString X11Driver::atomName(xcb_atom_t value)
{
    auto reply = own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, value), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// The length counts 32-bit units, so the default of 16384 reads at most 64 KiB. The bytes are
// copied out, and the result outlives the reply.
QByteArray X11Driver::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 longLength)
{
    auto reply = own(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, longLength), nullptr));
    // An absent property is still a successful reply, with type None. One of another type than
    // asked for comes back without a value, so callers see an empty array either way.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

QRect X11Driver::workArea()
{
    const QByteArray area = property(screen_->root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    // Four 32-bit values make 16 bytes: x, y, width, height. With less than that there is no
    // published work area, and the whole screen stands in for it.
    if (area.size() < 16)
        return QRect(QPoint(0, 0), screenSize());
    const auto* values = reinterpret_cast<const quint32*>(area.constData());
    return QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}

// Expects only the id to be set. Each detail is a query of its own, so a window that vanishes
// midway keeps the defaults for the rest instead of failing.
void X11Driver::fill(XWindow& window)
{
    QByteArray title = property(window.id, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (title.isEmpty())
        title = property(window.id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    window.title = QString::fromUtf8(title);
    // WM_CLASS is two strings, each ended by a zero byte: "term\0Term\0" splits into "term",
    // "Term" and an empty rest. value() gives an empty string where a part is missing.
    const QList<QByteArray> wmClass = property(window.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    window.instance = QString::fromLatin1(wmClass.value(0));
    window.className = QString::fromLatin1(wmClass.value(1));
    const QByteArray pid = property(window.id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.size() >= 4)
        window.pid = *reinterpret_cast<const quint32*>(pid.constData());
    const QByteArray states = property(window.id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    for (int i = 0; i + 4 <= states.size(); i += 4)
        window.states << atomName(*reinterpret_cast<const xcb_atom_t*>(states.constData() + i));

    auto attributes = own(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window.id), nullptr));
    if (attributes) {
        // Viewable means that the window and all its ancestors are mapped, so a mapped window
        // inside an unmapped frame does not count.
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.overrideRedirect = attributes->override_redirect;
    }
    auto geometry = own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window.id), nullptr));
    // The geometry's own position is relative to the parent, often a frame of the window manager.
    // Translating the window's corner 0,0 to the root gives its place on the screen.
    auto origin = own(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window.id, screen_->root, 0, 0), nullptr));
    if (geometry && origin)
        window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    window.outerFrame = window.frame;
    const QByteArray extents = property(window.id, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (extents.size() >= 16) {
        const auto* e = reinterpret_cast<const quint32*>(extents.constData()); // left, right, top, bottom
        // adjusted() takes left, top, right, bottom, hence the changed order of indexes. A frame
        // at 100,100 of 800x600 with extents 1, 1, 30, 1 becomes 99,70 of 802x631.
        window.outerFrame = window.frame.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
}

QList<XWindow> X11Driver::clients()
{
    QList<XWindow> windows;
    const QByteArray list = property(screen_->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (int i = 0; i + 4 <= list.size(); i += 4) {
        XWindow window;
        window.id = *reinterpret_cast<const xcb_window_t*>(list.constData() + i);
        fill(window);
        windows << window;
    }
    return windows;
}

QList<XWindow> X11Driver::overrideRedirectWindows()
{
    QList<XWindow> windows;
    auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XWindow window;
        window.id = children[i];
        // The filter below reads two fields that fill() sets, so every child of the root is
        // queried in full first.
        fill(window);
        if (window.overrideRedirect && window.viewable)
            windows << window;
    }
    return windows;
}

// A managed window usually sits inside a frame, so the search first climbs to the ancestor
// directly under the root, then looks for that one among the root's children.
int X11Driver::stackingPlace(xcb_window_t id)
{
    // Up to the root's child that holds it.
    while (id) {
        auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), nullptr));
        if (!tree)
            return -1;
        if (tree->parent == tree->root)
            break;
        // The root has no parent: passing its id makes this 0, which ends the loop, and the result
        // is -1 since no child has that id.
        id = tree->parent;
    }
    auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr));
    if (!tree)
        return -1;
    // The server lists children from the bottom of the stack to the top, so the index is the
    // stacking place.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (children[i] == id)
            return i;
    return -1;
}

std::optional<XWindow> X11Driver::window(xcb_window_t id)
{
    XWindow window;
    window.id = id;
    // fill() ignores failed queries, so this one decides whether the window exists at all.
    auto attributes = own(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr));
    if (!attributes)
        return std::nullopt;
    fill(window);
    return window;
}

void X11Driver::movePointer(QPoint to)
{
    // Detail 0 makes the coordinates absolute on the root window; 1 would move the pointer by
    // them.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, int16_t(to.x()), int16_t(to.y()), 0);
    xcb_flush(connection_);
}

void X11Driver::press(int button)
{
    // Button events carry no position of their own: they happen wherever the pointer is, so
    // movePointer() comes first.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}

void X11Driver::release(int button)
{
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}

// Each step is handled by the server before the next is sent. That does not mean the program under
// the pointer has reacted yet.
void X11Driver::click(QPoint at, int button)
{
    movePointer(at);
    sync();
    press(button);
    sync();
    release(button);
    sync();
}

QPoint X11Driver::pointer()
{
    auto reply = own(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, screen_->root), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

xcb_window_t X11Driver::windowUnderPointer()
{
    auto reply = own(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, screen_->root), nullptr));
    // The child is the root's direct one, so over a managed window this is the window manager's
    // frame, not an id from clients().
    return reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
}

// Finds the key that produces a keysym in the current layout, asked anew each time. Returns 0 when
// there is none, which is no valid keycode, and then leaves shifted untouched.
xcb_keycode_t X11Driver::keycode(const QString& name, bool* shifted)
{
    const quint32 keysym = keysymOf(name);
    if (!keysym)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto mapping = own(xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // Column 0 is the plain key and column 1 the key with Shift. The whole keyboard is searched
    // for the plain one first, so Shift is used only when needed: "A" is typically found in column
    // 1 of the "a" key.
    for (int column = 0; column < std::min(perCode, 2); ++column) {
        for (int code = 0; code < count; ++code) {
            // The table is flat, perCode entries to a key. With a lowest keycode of 8, row 30 is
            // keycode 38.
            if (keysyms[code * perCode + column] == keysym) {
                if (shifted)
                    *shifted = column == 1;
                return xcb_keycode_t(setup->min_keycode + code);
            }
        }
    }
    return 0;
}

void X11Driver::fakeKey(xcb_keycode_t code, bool down)
{
    xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
    sync();
}

// Presses only the key itself, even if the name needs Shift; key() adds that. An unknown name does
// nothing.
void X11Driver::keyDown(const QString& name)
{
    if (const xcb_keycode_t code = keycode(name))
        fakeKey(code, true);
}

void X11Driver::keyUp(const QString& name)
{
    if (const xcb_keycode_t code = keycode(name))
        fakeKey(code, false);
}

bool X11Driver::grabKey(const QString& name, quint16 modifiers)
{
    const xcb_keycode_t code = keycode(name);
    if (!code)
        return false;
    // The checked form lets the error be waited for; a combination another program has grabbed is
    // refused with one. The asynchronous modes keep the keyboard running while the grab is active.
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, screen_->root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}

void X11Driver::ungrabKey(const QString& name, quint16 modifiers)
{
    if (const xcb_keycode_t code = keycode(name)) {
        xcb_ungrab_key(connection_, code, screen_->root, modifiers);
        xcb_flush(connection_);
        sync();
    }
}

void X11Driver::key(const QString& name, const QStringList& modifiers)
{
    bool shifted = false;
    const xcb_keycode_t code = keycode(name, &shifted);
    if (!code)
        return;
    QStringList held = modifiers;
    // Shift is added once at most, so it is not pressed and released twice when the caller already
    // holds it.
    if (shifted && !held.contains(QStringLiteral("Shift_L")))
        held << QStringLiteral("Shift_L");
    for (const QString& modifier : held)
        keyDown(modifier);
    fakeKey(code, true);
    fakeKey(code, false);
    // Released in reverse, as fingers would: Control, Shift, key, then Shift and Control up.
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        keyUp(*it);
}

// Characters outside printable ASCII, a newline among them, and those the layout lacks are skipped
// silently.
void X11Driver::type(const QString& text)
{
    for (const QChar c : text)
        key(c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c));
}

void X11Driver::clientMessage(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5])
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    // Window managers listen on the root for these masks, so the message goes there, while
    // event.window names the window it is about.
    xcb_send_event(connection_, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void X11Driver::closeWindow(xcb_window_t id)
{
    // Source 2: a pager or a user's own tool, which the window manager obeys at once.
    clientMessage(id, atom("_NET_CLOSE_WINDOW"), { XCB_CURRENT_TIME, 2, 0, 0, 0 });
}

void X11Driver::setWindowState(xcb_window_t id, bool add, const QString& first, const QString& second)
{
    const xcb_atom_t a = atom(first.toLatin1().constData());
    const xcb_atom_t b = second.isEmpty() ? xcb_atom_t(XCB_ATOM_NONE) : atom(second.toLatin1().constData());
    // 1 adds and 0 removes. Two atoms fit in one message, so both directions of maximizing can
    // change together. The 2 is the source, as in closeWindow().
    clientMessage(id, atom("_NET_WM_STATE"), { add ? 1u : 0u, a, b, 2, 0 });
}

void X11Driver::activateWindow(xcb_window_t id)
{
    // This message has the source before the time, the reverse of _NET_CLOSE_WINDOW.
    clientMessage(id, atom("_NET_ACTIVE_WINDOW"), { 2, XCB_CURRENT_TIME, 0, 0, 0 });
}

int X11Driver::desktopCount()
{
    const QByteArray count = property(screen_->root, atom("_NET_NUMBER_OF_DESKTOPS"), XCB_ATOM_CARDINAL);
    return count.size() >= 4 ? int(*reinterpret_cast<const quint32*>(count.constData())) : 0;
}

int X11Driver::currentDesktop()
{
    const QByteArray current = property(screen_->root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    // Desktops count from 0, so an unknown one has to be -1.
    return current.size() >= 4 ? int(*reinterpret_cast<const quint32*>(current.constData())) : -1;
}

void X11Driver::setDesktopCount(int count) { clientMessage(screen_->root, atom("_NET_NUMBER_OF_DESKTOPS"), { quint32(count), 0, 0, 0, 0 }); }

// Only a request: the window manager updates the property when it has acted, and sync() does not
// wait for that.
void X11Driver::showDesktop(int desktop) { clientMessage(screen_->root, atom("_NET_CURRENT_DESKTOP"), { quint32(desktop), XCB_CURRENT_TIME, 0, 0, 0 }); }

QImage X11Driver::screenshot(const QRect& area)
{
    // A request reaching beyond the root window would fail, so the area is clipped to the screen;
    // the default, invalid area means all of it.
    const QRect wanted = area.isValid() ? area.intersected(QRect(QPoint(0, 0), screenSize())) : QRect(QPoint(0, 0), screenSize());
    auto reply = own(xcb_get_image_reply(connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, int16_t(wanted.x()), int16_t(wanted.y()),
            uint16_t(wanted.width()), uint16_t(wanted.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 24)
        return {};
    const uchar* data = xcb_get_image_data(reply.get());
    // A depth-24 image of this server is 32 bits per pixel, rows without padding.
    return QImage(data, wanted.width(), wanted.height(), wanted.width() * 4, QImage::Format_RGB32).copy();
}

void X11Driver::sync()
{
    // The server handles one client's requests in order, so the reply to this cheap query shows
    // that all earlier ones are done. The answer itself is dropped.
    own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace palvo::journey
