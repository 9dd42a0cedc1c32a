#include "settings_store/SystemEffects.h"

namespace palvo {

// Until the application services that own the system Dock and the login item exist,
// nothing outside the store is touched: the system Dock is left as it is, a change of
// the login item is accepted (and applied by the login-item service at the next start)
// and the login item reports itself as not registered.
void SystemEffects::hideSystemDock() {}
void SystemEffects::restoreSystemDock() {}
void SystemEffects::relaunchSystemDock() {}
bool SystemEffects::setLaunchAtLogin(bool) { return true; }
bool SystemEffects::isLaunchAtLoginEnabled() const { return false; }

} // namespace palvo
