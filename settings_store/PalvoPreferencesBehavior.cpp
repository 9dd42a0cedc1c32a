// Side effects of the behaviour settings: the system Dock and the login item.
#include "settings_store/PalvoPreferences.h"

#include "app/services/LaunchAtLoginService.h"
#include "app/services/SystemDockVisibilityService.h"

namespace palvo {

namespace {
const QString kOpensAtLoginKey = QStringLiteral("palvo.opensAtLogin");
}

void PalvoPreferences::syncSystemDockOrientation()
{
    if (!hidesSystemDock.peek())
        return;
    QString orientation;
    switch (windowPosition.peek()) {
    case DockWindowPosition::left: orientation = QStringLiteral("left"); break;
    case DockWindowPosition::right: orientation = QStringLiteral("right"); break;
    case DockWindowPosition::bottom: orientation = QStringLiteral("bottom"); break;
    case DockWindowPosition::system: return; // the system Dock keeps its own edge
    }
    // Written into the system Dock's domain, synchronized, and the Dock relaunched.
    SystemDockVisibilityService::shared().setSystemDockOrientation(orientation);
}

void PalvoPreferences::applyHidesSystemDock()
{
    if (hidesSystemDock.peek()) {
        SystemDockVisibilityService::shared().hideSystemDock();
        syncSystemDockOrientation();
    } else {
        SystemDockVisibilityService::shared().restoreSystemDock();
    }
}

void PalvoPreferences::applyOpensAtLoginToLoginItem()
{
    if (isSyncingOpenAtLoginPreference.peek())
        return;
    if (!LaunchAtLoginService::shared().setEnabled(opensAtLogin.peek()))
        syncOpensAtLoginFromLoginItem();
}

void PalvoPreferences::syncOpensAtLoginFromLoginItem()
{
    const bool expected = LaunchAtLoginService::shared().isEnabled();
    if (expected == opensAtLogin.peek()) {
        defaults_.set(kOpensAtLoginKey, expected);
        return;
    }
    isSyncingOpenAtLoginPreference.set(true);
    opensAtLogin.set(expected);
    isSyncingOpenAtLoginPreference.set(false);
}

void PalvoPreferences::applyOpensAtLoginDefault()
{
    if (defaults_.objectExists(kOpensAtLoginKey))
        return;
    opensAtLogin.set(true);
    // The first-run default is applied once: when the login item was already on (so the
    // assignment changed nothing), the key is stored all the same. Otherwise every later
    // start would count as a first run and turn the login item on again after the user
    // turned it off outside Palvo.
    if (!defaults_.objectExists(kOpensAtLoginKey))
        defaults_.set(kOpensAtLoginKey, opensAtLogin.peek());
}

} // namespace palvo
