#pragma once

#include "foundation/Cancellable.h"

#include <cstdint>
#include <functional>

namespace palvo {

// System-wide keyboard shortcuts that reach Palvo while another application is
// frontmost. Each registration has its own press handler, so the launcher, the start
// menu and the window switcher never see each other's presses. Main thread only.
class GlobalHotKeys {
public:
    // The modifier mask of a registration (the hot-key modifier bits).
    static constexpr std::uint32_t commandKey = 0x100;
    static constexpr std::uint32_t shiftKey = 0x200;
    static constexpr std::uint32_t optionKey = 0x800;
    static constexpr std::uint32_t controlKey = 0x1000;

    virtual ~GlobalHotKeys() = default;

    // Registers `keyCode` (a virtual key code) with `modifiers`; `pressed` runs on the
    // main thread, from the main queue, once per press. The token is the registration:
    // cancelling or dropping it unregisters. When the system refuses the combination
    // (taken by another program, a key this keyboard lacks) nothing is registered and
    // the token is empty (`isActive()` false).
    [[nodiscard]] virtual Cancellable registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::function<void()> pressed) = 0;
};

} // namespace palvo
