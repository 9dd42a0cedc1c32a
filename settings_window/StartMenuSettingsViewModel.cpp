/*
 * Connects the start menu's two stored switches to QML properties and supplies the texts of their
 * pane. The shared preferences hold the values: the getters read them, the setters write them, and
 * a tracked observation emits `changed` for both properties. The model keeps no copy that could go
 * stale.
 */
#include "settings_window/StartMenuSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "platform/DesktopNames.h"
#include "settings_store/PalvoPreferences.h"
#include "start_menu/StartMenuService.h"

#include <QVariantMap>

namespace palvo {

StartMenuSettingsViewModel::StartMenuSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    // The first function's reads name what is followed, and their results are dropped. A further
    // setting shown by this pane must be read here too, or its changes will not emit `changed`.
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

// A write while the start menu is off returns without storing or signalling, so the earlier choice
// is back when the menu is switched on again.
void StartMenuSettingsViewModel::setOpensFromFinderTile(bool opens)
{
    // The override only changes while the start menu is on.
    if (!enablesStartMenu())
        return;
    PalvoPreferences::shared().opensStartMenuFromFinderTile.set(opens);
}

QVariantList StartMenuSettingsViewModel::sections() const
{
    const auto row = [](const QString& title, const QString& detail) { return QVariantMap { { QStringLiteral("title"), title }, { QStringLiteral("detail"), detail } }; };
    // Each section has one title and detail map under `row`. The hotkey fills `%1` first, and
    // `withDesktopNames` then works on the finished text. The property is CONSTANT, so bindings do
    // not read these texts again.
    return {
        QVariantMap { { QStringLiteral("header"), localized("Availability") },
            { QStringLiteral("row"),
                row(localized("Enable Start Menu"),
                    withDesktopNames(localized("Toggles the %1 hotkey, the Start menu widget in the dock editor palette, and the {fileManager} tile override below.")
                            .arg(StartMenuService::hotKey.displayText()))) } },
        QVariantMap { { QStringLiteral("header"), desktopText("{fileManager} Tile") },
            { QStringLiteral("row"),
                row(desktopText("Open Start Menu from {fileManager} tile"),
                    desktopText("When on, clicking the {fileManager} tile opens the Start menu instead of activating {fileManager}. Right-click still surfaces {fileManager}'s normal actions.")) } },
    };
}

} // namespace palvo
