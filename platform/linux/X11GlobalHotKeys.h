#pragma once

#include "platform/GlobalHotKeys.h"

#include <QList>

#include <memory>
#include <optional>

namespace palvo {

// Hot keys of an X11 session: a passive grab of the key on the root window, on a
// connection of its own, for every combination of the modifiers with Caps Lock and
// Num Lock, so the shortcut works whatever those locks are. Option is Mod1, command
// Mod4 (the Super key), control Control and shift Shift. A combination another client
// already grabs is refused: nothing stays grabbed. Main thread only.
class X11GlobalHotKeys final : public GlobalHotKeys {
public:
    // Connects to the display named by DISPLAY; without one every registration is refused.
    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;

    // Whether the session's display could be reached.
    bool isConnected() const;

    Cancellable registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::function<void()> pressed) override;

    // The X keysym of a virtual key code; none for a key this mapping does not know.
    static std::optional<std::uint32_t> keySymForKeyCode(std::uint16_t keyCode);
    // The X modifier mask of a hot-key modifier mask.
    static std::uint16_t modifierMask(std::uint32_t modifiers);
    // Every mask one registration grabs: the mask alone and with each combination of
    // Caps Lock and `numLockMask` (none when 0).
    static QList<std::uint16_t> grabMasks(std::uint16_t mask, std::uint16_t numLockMask);

private:
    struct Connection;
    std::shared_ptr<Connection> connection_;
};

} // namespace palvo
