#pragma once

#include "foundation/Shared.h"

namespace palvo {

// What changes of the settings ask of the world outside the store: hiding, restoring
// and relaunching the system Dock, and the application's login item. The store reaches
// them only through here.
class SystemEffects {
    PALVO_SHARED_INSTANCE(SystemEffects)

public:
    virtual ~SystemEffects() = default;

    virtual void hideSystemDock();
    virtual void restoreSystemDock();
    virtual void relaunchSystemDock();
    // Registers (true) or unregisters (false) the application as login item; false when
    // that failed.
    virtual bool setLaunchAtLogin(bool enabled);
    // The login item is enabled or waits for the user's approval.
    virtual bool isLaunchAtLoginEnabled() const;

protected:
    SystemEffects() = default;
};

} // namespace palvo
