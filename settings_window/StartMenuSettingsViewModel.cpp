#include "settings_window/StartMenuSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "settings_store/PalvoPreferences.h"

#include <QVariantMap>

namespace palvo {

StartMenuSettingsViewModel::StartMenuSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences& prefs = PalvoPreferences::shared();
            prefs.enablesStartMenuOverlay.get();
            prefs.opensStartMenuFromFinderTile.get();
        },
        [this] { emit changed(); });
}

StartMenuSettingsViewModel::~StartMenuSettingsViewModel() = default;

bool StartMenuSettingsViewModel::enablesStartMenu() const { return PalvoPreferences::shared().enablesStartMenuOverlay.peek(); }

void StartMenuSettingsViewModel::setEnablesStartMenu(bool enabled) { PalvoPreferences::shared().enablesStartMenuOverlay.set(enabled); }

bool StartMenuSettingsViewModel::opensFromFinderTile() const { return PalvoPreferences::shared().opensStartMenuFromFinderTile.peek(); }

void StartMenuSettingsViewModel::setOpensFromFinderTile(bool opens)
{
    // The override only changes while the start menu is on.
    if (!enablesStartMenu())
        return;
    PalvoPreferences::shared().opensStartMenuFromFinderTile.set(opens);
}

QVariantList StartMenuSettingsViewModel::sections() const
{
    const auto row = [](const char* title, const char* detail) { return QVariantMap { { QStringLiteral("title"), localized(title) }, { QStringLiteral("detail"), localized(detail) } }; };
    return {
        QVariantMap { { QStringLiteral("header"), localized("Availability") },
            { QStringLiteral("row"), row("Enable Start Menu", "Toggles the ⌃⌥S hotkey, the Start menu widget in the dock editor palette, and the Finder tile override below.") } },
        QVariantMap { { QStringLiteral("header"), localized("Finder Tile") },
            { QStringLiteral("row"),
                row("Open Start Menu from Finder tile", "When on, clicking the Finder tile opens the Start menu instead of activating Finder. Right-click still surfaces Finder's normal actions.") } },
    };
}

} // namespace palvo
