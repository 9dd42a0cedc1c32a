#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Shared.h"

#include <cstdint>

namespace palvo {

// The launchpad's system-wide shortcut: registers the recorded shortcut while the
// launchpad is enabled and the shortcut has a modifier, follows both settings (every
// change drops the old registration first), and toggles the launchpad on each press.
// Main thread only.
class LaunchpadHotKeyService final {
    PALVO_SHARED_INSTANCE(LaunchpadHotKeyService)

public:
    ~LaunchpadHotKeyService();

    // Drops the current hot key, then registers the given one when the launchpad is
    // enabled and the flags hold shift, control, option or command. A combination the
    // desktop refuses registers nothing and reports nothing.
    void registerHotKey(std::uint16_t keyCode, std::uint64_t modifierFlags);
    // One press: hides the launchpad when shown, else presents it; nothing when disabled.
    void toggleLaunchpad();

    bool isRegistered() const { return hotKeyRef_.isActive(); }

private:
    LaunchpadHotKeyService();
    void observeSettings();

    Cancellable hotKeyRef_;
    CancellableSet cancellables_;
    std::shared_ptr<LaunchpadHotKeyService*> self_ = std::make_shared<LaunchpadHotKeyService*>(this);
};

} // namespace palvo
