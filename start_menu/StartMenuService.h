#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "settings_store/model/KeyboardShortcut.h"

#include <cstdint>
#include <memory>

namespace palvo {

// The start menu's one shared state: whether it is presented and whether it shows its
// all-applications column. Every way of opening or closing the menu writes it; the
// window controller and the view follow it. It also owns the fixed hot key ⌃⌥S, held
// only while the start menu is enabled in the settings. Main thread only.
class StartMenuService final {
    PALVO_SHARED_INSTANCE(StartMenuService)

public:
    static constexpr std::uint16_t hotKeyCode = 1; // the S key
    static constexpr std::uint32_t hotKeyModifiers = 0x1800; // control + option
    // The same hot key as a stored shortcut, for the texts that name it.
    static constexpr KeyboardShortcut hotKey { hotKeyCode, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag };

    ~StartMenuService();

    const Published<bool>& isPresented() const { return isPresented_; }
    const Published<bool>& showsAllApps() const { return showsAllApps_; }
    void setShowsAllApps(bool shows) { showsAllApps_.setIfChanged(shows); }

    // Opening never touches the all-applications column.
    void open() { isPresented_.setIfChanged(true); }
    // Closing clears the presentation, then the all-applications column.
    void close();
    // Closes an open menu, opens a closed one.
    void toggle();

    bool isHotKeyRegistered() const { return hotKeyRef_.isActive(); }

private:
    StartMenuService();
    void updateHotKey(bool enabled);

    Published<bool> isPresented_ { false };
    Published<bool> showsAllApps_ { false };
    Cancellable hotKeyRef_;
    bool hotKeyWanted_ = false;
    Cancellable settingObservation_;
    std::shared_ptr<StartMenuService*> self_ = std::make_shared<StartMenuService*>(this);
};

} // namespace palvo
