/*
 * Maps virtual key codes and modifier flags to X key codes and masks, grabs them on the root
 * window and calls a handler when one is pressed. Registration goes from key code to keysym to the
 * server's key code, then grabs one mask per lock state and records a single entry without the
 * lock bits. A socket notifier drains the private connection, strips the lock bits from each press
 * and posts the matching handler to the main thread. The connection object is shared, but
 * cancellation closures hold it weakly, so they may outlive the hot keys object.
 */
#include "platform/linux/X11GlobalHotKeys.h"

#include "foundation/RunLoop.h"

#include <QHash>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace palvo {

namespace {

constexpr std::uint32_t numLockKeySym = 0xff7f;

} // namespace

std::optional<std::uint32_t> X11GlobalHotKeys::keySymForKeyCode(std::uint16_t keyCode)
{
    static const QHash<std::uint16_t, std::uint32_t> keySyms = [] {
        QHash<std::uint16_t, std::uint32_t> map;
        // The US ANSI character keys, by the character they type unshifted.
        const std::pair<std::uint16_t, char> characters[] = {
            { 0, 'a' }, { 1, 's' }, { 2, 'd' }, { 3, 'f' }, { 4, 'h' }, { 5, 'g' }, { 6, 'z' }, { 7, 'x' },
            { 8, 'c' }, { 9, 'v' }, { 11, 'b' }, { 12, 'q' }, { 13, 'w' }, { 14, 'e' }, { 15, 'r' }, { 16, 'y' },
            { 17, 't' }, { 18, '1' }, { 19, '2' }, { 20, '3' }, { 21, '4' }, { 22, '6' }, { 23, '5' }, { 24, '=' },
            { 25, '9' }, { 26, '7' }, { 27, '-' }, { 28, '8' }, { 29, '0' }, { 30, ']' }, { 31, 'o' }, { 32, 'u' },
            { 33, '[' }, { 34, 'i' }, { 35, 'p' }, { 37, 'l' }, { 38, 'j' }, { 39, '\'' }, { 40, 'k' }, { 41, ';' },
            { 42, '\\' }, { 43, ',' }, { 44, '/' }, { 45, 'n' }, { 46, 'm' }, { 47, '.' }, { 50, '`' }, { 49, ' ' },
        };
        // Keysyms of printable ASCII characters equal their character codes, so 'a' maps to 0x61.
        for (const auto& [code, character] : characters)
            map.insert(code, static_cast<std::uint32_t>(static_cast<unsigned char>(character)));
        // Keys whose keysym is not a character code, such as 36, which gives 0xff0d.
        const std::pair<std::uint16_t, std::uint32_t> special[] = {
            { 36, 0xff0d }, { 48, 0xff09 }, { 51, 0xff08 }, { 53, 0xff1b }, { 117, 0xffff },
            { 123, 0xff51 }, { 124, 0xff53 }, { 125, 0xff54 }, { 126, 0xff52 },
            { 115, 0xff50 }, { 119, 0xff57 }, { 116, 0xff55 }, { 121, 0xff56 },
            { 122, 0xffbe }, { 120, 0xffbf }, { 99, 0xffc0 }, { 118, 0xffc1 }, { 96, 0xffc2 }, { 97, 0xffc3 },
            { 98, 0xffc4 }, { 100, 0xffc5 }, { 101, 0xffc6 }, { 109, 0xffc7 }, { 103, 0xffc8 }, { 111, 0xffc9 },
        };
        for (const auto& [code, keySym] : special)
            map.insert(code, keySym);
        return map;
    }();
    if (auto found = keySyms.constFind(keyCode); found != keySyms.cend())
        return *found;
    return std::nullopt;
}

std::uint16_t X11GlobalHotKeys::modifierMask(std::uint32_t modifiers)
{
    // Flags other than these four are ignored. Command with shift gives 0x40 | 0x01 = 0x41.
    std::uint16_t mask = 0;
    if (modifiers & optionKey)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & commandKey)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & controlKey)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & shiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

QList<std::uint16_t> X11GlobalHotKeys::grabMasks(std::uint16_t mask, std::uint16_t numLockMask)
{
    // A passive grab matches the modifier state exactly, so each lock state needs its own grab.
    // Mask 0x41 with Num Lock on 0x10 gives 0x41, 0x43, 0x51 and 0x53.
    QList<std::uint16_t> masks { mask, static_cast<std::uint16_t>(mask | XCB_MOD_MASK_LOCK) };
    // With no Num Lock modifier, or one that shares the Lock bit, the further masks would only
    // repeat the first two.
    if (numLockMask != 0 && numLockMask != XCB_MOD_MASK_LOCK) {
        masks.append(static_cast<std::uint16_t>(mask | numLockMask));
        masks.append(static_cast<std::uint16_t>(mask | numLockMask | XCB_MOD_MASK_LOCK));
    }
    return masks;
}

struct X11GlobalHotKeys::Connection {
    struct Registration {
        xcb_keycode_t keyCode;
        // Holds no lock bits, because readEvents strips them before comparing.
        std::uint16_t mask;
        std::shared_ptr<std::function<void()>> pressed;
    };

    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
    std::uint16_t numLockMask = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    QList<Registration> registrations;

    ~Connection()
    {
        // The notifier must go first: disconnecting closes the socket it watches.
        notifier.reset();
        if (xcb)
            xcb_disconnect(xcb);
    }

    bool open()
    {
        int screenNumber = 0;
        xcb = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(xcb)) {
            // xcb_connect returns an object even on failure, and that object still has to be
            // released. The null left behind is what isConnected and registerHotKey test.
            xcb_disconnect(xcb);
            xcb = nullptr;
            return false;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        numLockMask = findNumLockMask();
        return true;
    }

    // All key codes that type `keySym` in the first two levels, lowest first.
    QList<xcb_keycode_t> keyCodesFor(std::uint32_t keySym) const
    {
        QList<xcb_keycode_t> codes;
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        // The range includes both ends: key codes 8 to 255 make 248, which still fits the
        // request's 8-bit count.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            xcb, xcb_get_keyboard_mapping(xcb, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        if (!reply)
            return codes;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        // The reply is one flat table with `perCode` entries per key code. With 7 entries and a
        // lowest code of 8, key code 38 is row 30 and its first two levels are entries 210 and
        // 211.
        for (int code = 0; code < count; ++code)
            for (int level = 0; level < std::min(perCode, 2); ++level)
                if (syms[code * perCode + level] == keySym && !codes.contains(static_cast<xcb_keycode_t>(setup->min_keycode + code)))
                    codes.append(static_cast<xcb_keycode_t>(setup->min_keycode + code));
        std::free(reply);
        return codes;
    }

    std::uint16_t findNumLockMask() const
    {
        const QList<xcb_keycode_t> numLockCodes = keyCodesFor(numLockKeySym);
        xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(xcb, xcb_get_modifier_mapping(xcb), nullptr);
        if (!reply)
            return 0;
        std::uint16_t mask = 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // Rows follow the order of the modifier bits, so a Num Lock key in row 4 gives 1 << 4 =
        // 0x10. Zero entries are unused slots. The mask stays 0 when no row holds the key.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (codes[modifier * perModifier + i] != 0 && numLockCodes.contains(codes[modifier * perModifier + i]))
                    mask = static_cast<std::uint16_t>(1 << modifier);
        std::free(reply);
        return mask;
    }

    void ungrab(xcb_keycode_t keyCode, const QList<std::uint16_t>& masks)
    {
        for (std::uint16_t mask : masks)
            xcb_ungrab_key(xcb, keyCode, root, mask);
        xcb_flush(xcb);
    }

    void readEvents()
    {
        const std::uint16_t locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask);
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
                // The final 0xff drops the mouse button bits: state 0x153 with locks 0x12 leaves
                // 0x41.
                const std::uint16_t mask = press->state & ~locks & 0xff;
                for (const Registration& registration : registrations) {
                    if (registration.keyCode != press->detail || registration.mask != mask)
                        continue;
                    // The weak pointer keeps a posted call from prolonging the handler's life; if
                    // its owners are gone by then, nothing is called.
                    postToMain([weak = std::weak_ptr<std::function<void()>>(registration.pressed)] {
                        if (auto pressed = weak.lock())
                            (*pressed)();
                    });
                    break;
                }
            }
            std::free(event);
        }
        // A lost display wakes the notifier for ever; nothing more will arrive.
        if (xcb_connection_has_error(xcb) && notifier)
            notifier->setEnabled(false);
    }
};

X11GlobalHotKeys::X11GlobalHotKeys()
    : connection_(std::make_shared<Connection>())
{
    if (!connection_->open())
        return;
    connection_->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->xcb), QSocketNotifier::Read);
    // A raw pointer is enough because the connection owns the notifier and destroys it first; a
    // shared one would form a cycle that never frees either.
    QObject::connect(connection_->notifier.get(), &QSocketNotifier::activated, connection_->notifier.get(),
        [connection = connection_.get()] { connection->readEvents(); });
}

// Dropping the connection closes it, and the server then releases its grabs.
X11GlobalHotKeys::~X11GlobalHotKeys() = default;

bool X11GlobalHotKeys::isConnected() const { return connection_->xcb != nullptr; }

Cancellable X11GlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::function<void()> pressed)
{
    Connection& connection = *connection_;
    const std::optional<std::uint32_t> keySym = keySymForKeyCode(keyCode);
    if (!connection.xcb || !keySym)
        return {};
    const QList<xcb_keycode_t> codes = connection.keyCodesFor(*keySym);
    if (codes.isEmpty())
        return {};
    // Several keys may type the same keysym; only the lowest key code is grabbed.
    const xcb_keycode_t code = codes.first();
    const std::uint16_t mask = modifierMask(modifiers);
    const QList<std::uint16_t> masks = grabMasks(mask, connection.numLockMask);
    QList<std::uint16_t> grabbed;
    for (std::uint16_t grabMask : masks) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(connection.xcb, 1, connection.root, grabMask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's verdict on this mask before trying the next, so `grabbed` lists
        // exactly what a refusal has to undo.
        if (xcb_generic_error_t* error = xcb_request_check(connection.xcb, cookie)) {
            std::free(error);
            connection.ungrab(code, grabbed);
            return {};
        }
        grabbed.append(grabMask);
    }
    xcb_flush(connection.xcb);
    auto handler = std::make_shared<std::function<void()>>(std::move(pressed));
    connection.registrations.append({ code, mask, handler });
    return Cancellable([weak = std::weak_ptr<Connection>(connection_), code, masks, handler] {
        auto connection = weak.lock();
        if (!connection)
            return;
        // The handler's address identifies the registration, since std::function objects cannot be
        // compared with each other.
        connection->registrations.removeIf([&](const Connection::Registration& r) { return r.pressed == handler; });
        connection->ungrab(code, masks);
    });
}

} // namespace palvo
