/*
 * Builds the entry lists for the menu of the dock's background and for its position and
 * troubleshooting submenus. Titles and check marks come from the settings as they are while a list
 * is being built, so a list has to be built afresh for each showing. The handlers go back to the
 * shared services when they are chosen and keep no copy of the settings themselves.
 */
#include "tiles/menus/TileContextMenus.h"

#include "dock_model/TileStore.h"
#include "foundation/Localization.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/SettingsNavigator.h"
#include "tiles/TileMenuNeighbours.h"
#include "tiles/TileNeighbours.h"

namespace palvo::TileMenus {

namespace {

void toggleMagnification()
{
    DockSettingsService& dock = DockSettingsService::shared();
    // Flips the value found at this moment, not the one the menu's title was built from.
    dock.magnification.set(!dock.magnification.peek());
    dock.save();
    // The user decided it, so a theme no longer does.
    PalvoPreferences::shared().markAppearanceKeyOverridden(QStringLiteral("palvo.dockSettings.magnification"));
}

void syncDock()
{
    DockSettingsService& dock = DockSettingsService::shared();
    // When the system's preferences can't be read, the dock's settings stay as they are, but the
    // tiles are still loaded below.
    if (const auto preferences = DockSettingsService::readSystemDockPreferences()) {
        dock.applySystemDockPreferences(*preferences);
        dock.save(true);
    }
    TileStore::shared().loadSystemDockTiles(false);
}

} // namespace

QList<ContextAction> positionActions()
{
    // The table's order is the order of the entries in the submenu.
    static constexpr std::pair<DockWindowPosition, const char*> positions[] = { { DockWindowPosition::system, "System" },
        { DockWindowPosition::left, "Left" }, { DockWindowPosition::right, "Right" }, { DockWindowPosition::bottom, "Bottom" } };
    const DockWindowPosition current = PalvoPreferences::shared().windowPosition.get();
    QList<ContextAction> list;
    for (const auto& [edge, title] : positions) {
        // A plain copy for the handler to capture, as lambdas can't capture structured bindings
        // before C++20.
        const DockWindowPosition position = edge;
        // The comparison marks the entry of the position in force with a check.
        list << ContextAction::makeAction(localized(title), [position] { PalvoPreferences::shared().windowPosition.set(position); }, {},
            position == current);
    }
    return list;
}

QList<ContextAction> troubleshootActions()
{
    return { ContextAction::makeAction(localized("Sync Dock"), [] { syncDock(); }) };
}

QList<ContextAction> dockBackgroundActions()
{
    // The titles name what choosing will do, not the present state: while hiding is on, the entry
    // reads "Turn Hiding Off".
    const bool hides = PalvoPreferences::shared().autohidesWindow.get();
    const bool magnifies = DockSettingsService::shared().magnification.get();
    // The two dividers in a row show as one separator, because `makeMenu` removes the second.
    return {
        ContextAction::makeAction(hides ? QStringLiteral("Turn Hiding Off") : QStringLiteral("Turn Hiding On"),
            [] { PalvoPreferences::shared().autohidesWindow.set(!PalvoPreferences::shared().autohidesWindow.peek()); }),
        ContextAction::makeAction(magnifies ? QStringLiteral("Turn Magnification Off") : QStringLiteral("Turn Magnification On"),
            [] { toggleMagnification(); }),
        ContextAction::makeSubmenu(localized("Position on Screen"), positionActions()),
        ContextAction::makeDivider(),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("Edit Dock..."), [] { TileDockEditing::shared().setEditModeActive(true); }),
        ContextAction::makeDivider(),
        ContextAction::makeSubmenu(localized("Troubleshoot"), troubleshootActions()),
        ContextAction::makeAction(localized("Send Feedback..."), [] {
            SettingsNavigator::shared().showSettingsWindow(QStringLiteral("feedback"));
        }),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("About Palvo"), [] { TileApplicationCommands::shared().showAboutPanel(); }),
        ContextAction::makeAction(localized("Settings..."), [] { SettingsNavigator::shared().showSettingsWindow(); }),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("Quit Palvo"), [] { TileApplicationCommands::shared().terminate(); }, {}, false, true),
    };
}

} // namespace palvo::TileMenus
