/*
 * Composes the context menu of every kind of tile. A request enters through contextActions, which
 * picks a builder by the tile's content; the builders join sections such as windows, options and
 * editing entries, with dividers between them. Apps, folders and the trash take a catalog of
 * actions when there is one and fall back to built-in entries otherwise. Current modes and
 * preferences are read while the menu is built, whereas the entries' closures capture ids and URLs
 * by value and reach the shared services only when chosen. The prefix of a tile's id decides
 * whether it can be edited or removed.
 */
#include "tiles/menus/TileContextMenus.h"

#include "actions/AppleScriptService.h"

#include "dock_model/TileStore.h"
#include "foundation/Localization.h"
#include "platform/DesktopNames.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileMenuCatalog.h"
#include "tiles/TileMenuNeighbours.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

using Case = TileContent::Case;

// Each modifier is tested on its own, so combinations add up: Shift with Alt gives shift | option.
// Other Qt modifiers, such as the keypad's, are dropped.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::control;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::command;
    return flags;
}

namespace TileMenus {

namespace {

// These prefixes mark the ids of stored tiles and name the list that holds them; removal and the
// editing entries both rely on them.
const QString pinnedPrefix = QStringLiteral("pinned:");
const QString trailingPrefix = QStringLiteral("trailing:");

ContextAction divider() { return ContextAction::makeDivider(); }

ContextAction editDockAction()
{
    return ContextAction::makeAction(localized("Edit Dock..."), [] { TileDockEditing::shared().setEditModeActive(true); });
}

ContextAction removeFromDockAction(const QString& tileID)
{
    return ContextAction::makeAction(localized("Remove from Dock"), [tileID] { removeFromDock(tileID); });
}

bool isDivider(const ContextAction& entry) { return entry.kind == ContextAction::Kind::divider; }

// No divider at either end, none right after another.
void tidyDividers(QList<ContextAction>& actions)
{
    // For example, [divider, A, divider, divider, B, divider] loses its ends here and becomes [A,
    // divider, divider, B]; the loop below then leaves [A, divider, B].
    while (!actions.isEmpty() && isDivider(actions.first()))
        actions.removeFirst();
    while (!actions.isEmpty() && isDivider(actions.last()))
        actions.removeLast();
    // Walking from the end keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = actions.size() - 1; i > 0; --i)
        if (isDivider(actions[i]) && isDivider(actions[i - 1]))
            actions.removeAt(i);
}

QList<ContextAction> appFolderEditingActions(const QString& tileID)
{
    TileStore& store = TileStore::shared();
    const AppFolderTileDisplayMode display = store.appFolderDisplayMode(tileID);
    const FolderTileContentViewMode content = store.appFolderContentViewMode(tileID);
    // The helper borrows the locals by reference because it runs only within this call. The action
    // inside outlives the call, so it copies the id and mode and asks for the store again.
    auto displayEntry = [&](const char* title, AppFolderTileDisplayMode mode) {
        return ContextAction::makeAction(localized(title), [tileID, mode] { TileStore::shared().setAppFolderDisplayMode(tileID, mode); }, {},
            display == mode);
    };
    auto contentEntry = [&](const char* title, FolderTileContentViewMode mode) {
        return ContextAction::makeAction(localized(title), [tileID, mode] { TileStore::shared().setAppFolderContentViewMode(tileID, mode); }, {},
            content == mode);
    };
    // The leading divider separates these entries from "Edit Dock...", which the caller has
    // already put in the list.
    return {
        divider(),
        ContextAction::makeSubmenu(localized("Display As"),
            { displayEntry("Grid", AppFolderTileDisplayMode::grid), displayEntry("Stack", AppFolderTileDisplayMode::stack) }),
        ContextAction::makeSubmenu(localized("View Content as"),
            { contentEntry("Grid", FolderTileContentViewMode::grid), contentEntry("List", FolderTileContentViewMode::list),
                contentEntry("Inline", FolderTileContentViewMode::inline_) }),
        divider(),
        ContextAction::makeAction(localized("Rename Folder..."), [tileID] { TileStore::shared().renameAppFolder(tileID); }),
        ContextAction::makeAction(localized("Ungroup Folder"), [tileID] { TileStore::shared().ungroupAppFolder(tileID); }),
    };
}

// The launchpad's and the start menu's menus: their opening entry while their overlay
// is on, then the editing entries.
QList<ContextAction> overlayTileActions(const Tile& tile, std::optional<ContextAction> opening)
{
    QList<ContextAction> list;
    if (opening)
        list.append(std::move(*opening));
    const QList<ContextAction> options = tileEditingActions(tile);
    // A tile that is not stored has no editing entries; it keeps just the opening entry, or an
    // empty menu when the overlay is off.
    if (options.isEmpty())
        return list;
    if (!list.isEmpty())
        list.append(divider());
    list.append(options);
    return list;
}

} // namespace

bool isStoredTile(const QString& tileID) { return tileID.startsWith(pinnedPrefix) || tileID.startsWith(trailingPrefix); }

// Lets a caller start a new section without checking what came before: an empty list or one that
// ends in a divider stays as it is.
void appendDividerIfNeeded(QList<ContextAction>& actions)
{
    if (!actions.isEmpty() && !isDivider(actions.last()))
        actions.append(divider());
}

void removeFromDock(const QString& tileID)
{
    // An id with neither prefix matches no branch, and nothing is removed.
    if (tileID.startsWith(pinnedPrefix))
        TileStore::shared().removePinnedItem(tileID);
    else if (tileID.startsWith(trailingPrefix))
        TileStore::shared().removeTrailingItem(tileID);
}

QList<ContextAction> contextActions(const Tile& tile, quint64 modifierFlags)
{
    return contextActions(tile, modifierFlags, catalogContextActions(tile, modifierFlags));
}

// The catalog comes in as an argument, so this overload does no lookup itself. None means there is
// no catalog and the built-in entries apply; an empty list is still a catalog and is used as it
// is.
QList<ContextAction> contextActions(const Tile& tile, quint64 modifierFlags, const std::optional<QList<ContextAction>>& catalog)
{
    const TileContent& content = tile.content;
    switch (content.kindCase()) {
    case Case::app:
        return appActions(tile, *content.app(), modifierFlags, catalog);
    case Case::folder:
        return folderActions(tile, *content.folder(), catalog);
    case Case::trash:
        return catalog ? *catalog : trashActions();
    case Case::minimizedWindow:
        return minimizedWindowActions(*content.minimizedWindow());
    case Case::appFolder:
        return appFolderActions(tile, *content.appFolder());
    case Case::launchpad:
        return launchpadActions(tile);
    case Case::startMenu:
        return startMenuActions(tile);
    case Case::widget:
        return widgetActions(tile, *content.widget());
    case Case::smartStack:
        return smartStackActions(tile, *content.smartStack());
    case Case::divider:
        // A divider that is not a stored item (the sections' own dividers) offers the
        // dock's background menu; a stored one its editing entries. Never both.
        if (!isStoredTile(tile.id))
            return dockBackgroundActions();
        return tileEditingActions(tile);
    case Case::spacer:
    case Case::flexibleSpacer:
        return tileEditingActions(tile);
    }
    // Reached only by a value outside the cases above; the empty list means no menu.
    return {};
}

QList<ContextAction> tileEditingActions(const Tile& tile)
{
    // Tiles the store does not hold can be neither edited nor removed from here.
    if (!isStoredTile(tile.id))
        return {};
    QList<ContextAction> list { editDockAction() };
    switch (tile.content.kindCase()) {
    case Case::spacer:
    case Case::flexibleSpacer:
    case Case::divider:
    case Case::launchpad:
    case Case::startMenu:
        list << divider() << removeFromDockAction(tile.id);
        break;
    case Case::appFolder:
        list << appFolderEditingActions(tile.id);
        break;
    // Other stored tiles get "Edit Dock..." alone; a folder's own removal entry is added in
    // folderActions.
    default:
        break;
    }
    return list;
}

QList<ContextAction> folderViewModeActions(const Tile& tile)
{
    const FolderTile* folder = tile.content.folder();
    if (!folder)
        return {};
    const QString tileID = tile.id;
    const QUrl url = folder->url;
    // The mode is looked up by tile id and URL together, and the setter below uses the same pair,
    // so the marked entry matches what choosing one changes.
    const FolderTileContentViewMode current = TileStore::shared().folderContentViewMode(tileID, url);
    auto entry = [&](const char* title, FolderTileContentViewMode mode) {
        return ContextAction::makeAction(localized(title),
            [tileID, url, mode] { TileStore::shared().setFolderContentViewMode(tileID, url, mode); }, {}, current == mode);
    };
    QList<ContextAction> list { entry("Grid", FolderTileContentViewMode::grid), entry("List", FolderTileContentViewMode::list) };
    // Fan is offered only while the dock resolves to the bottom edge, judged each time the menu is
    // built.
    if (resolvedDockWindowPosition() == ResolvedDockWindowPosition::bottom)
        list << entry("Fan", FolderTileContentViewMode::fan);
    return list;
}

QList<ContextAction> folderOptionActions(const Tile& tile)
{
    const FolderTile* folder = tile.content.folder();
    if (!folder)
        return {};
    const QString tileID = tile.id;
    const QUrl url = folder->url;
    TileStore& store = TileStore::shared();

    const FolderTileDisplayMode display = store.folderDisplayMode(tileID, url);
    auto displayEntry = [&](const char* title, FolderTileDisplayMode mode) {
        return ContextAction::makeAction(localized(title), [tileID, url, mode] { TileStore::shared().setFolderDisplayMode(tileID, url, mode); }, {},
            display == mode);
    };

    // The order of this table is the order of the entries in "Sort By".
    static constexpr std::pair<FolderTileSortMode, const char*> sortModes[] = { { FolderTileSortMode::name, "Name" },
        { FolderTileSortMode::dateModified, "Date Modified" }, { FolderTileSortMode::dateCreated, "Date Created" },
        { FolderTileSortMode::dateAdded, "Date Added" }, { FolderTileSortMode::kind, "Kind" }, { FolderTileSortMode::size, "Size" } };
    const FolderTileSortMode sort = store.folderSortMode(tileID, url);
    QList<ContextAction> sortEntries;
    for (const auto& [sortMode, title] : sortModes) {
        // A lambda cannot capture a structured binding before C++20, so the mode is copied into a
        // plain variable first.
        const FolderTileSortMode mode = sortMode;
        sortEntries << ContextAction::makeAction(localized(title),
            [tileID, url, mode] { TileStore::shared().setFolderSortMode(tileID, url, mode); }, {}, sort == mode);
    }

    return {
        ContextAction::makeSubmenu(localized("Display as"),
            { displayEntry("Folder", FolderTileDisplayMode::folder), displayEntry("Contents", FolderTileDisplayMode::contents) }),
        ContextAction::makeSubmenu(localized("View Content as"), folderViewModeActions(tile)),
        ContextAction::makeSubmenu(localized("Sort By"), sortEntries),
    };
}

// The options are read from the tile and the fallback entries from the folder, so both arguments
// must describe the same tile.
QList<ContextAction> folderActions(const Tile& tile, const FolderTile& folder, const std::optional<QList<ContextAction>>& catalog)
{
    QList<ContextAction> list = folderOptionActions(tile);
    list << divider();
    if (catalog) {
        list << *catalog;
    } else {
        const QUrl url = folder.url;
        list << ContextAction::makeAction(desktopText("Open in {fileManager}"), [url] { AppleScriptService::runFinderCommand(FinderCommand::openFolder(url)); })
             << ContextAction::makeAction(desktopText("Reveal in {fileManager}"), [url] { AppleScriptService::runFinderCommand(FinderCommand::reveal(url)); });
    }
    // Only a folder in the trailing section gets the removal entry; a pinned id does not match
    // this prefix.
    if (tile.id.startsWith(trailingPrefix))
        list << divider() << removeFromDockAction(tile.id);
    return list;
}

QList<ContextAction> trashActions()
{
    return {
        ContextAction::makeAction(localized("Open Trash"), [] { AppleScriptService::runFinderCommand(FinderCommand::openTrash()); }),
        divider(),
        ContextAction::makeAction(localized("Empty Trash"), [] { AppleScriptService::runFinderCommand(FinderCommand::emptyTrash()); }, {}, false, true),
    };
}

QList<ContextAction> launchpadActions(const Tile& tile)
{
    std::optional<ContextAction> opening;
    // With the overlay switched off there is no opening entry, and the menu consists of the
    // editing entries alone.
    if (PalvoPreferences::shared().enablesLaunchpadOverlay.get())
        opening = ContextAction::makeAction(localized("Open Launchpad"), [] { TileLaunchpad::shared().present(); });
    return overlayTileActions(tile, std::move(opening));
}

QList<ContextAction> startMenuActions(const Tile& tile)
{
    std::optional<ContextAction> opening;
    if (PalvoPreferences::shared().enablesStartMenuOverlay.get())
        opening = ContextAction::makeAction(localized("Open Start Menu"), [] { TileStartMenu::shared().setPresented(true); });
    return overlayTileActions(tile, std::move(opening));
}

// Each section adds its divider only when something stands above it. A folder that is not stored,
// with two apps and no windows entry, gives "Open All", a divider and "Apps".
QList<ContextAction> appFolderActions(const Tile& tile, const AppFolderTile& folder)
{
    QList<ContextAction> list = tileEditingActions(tile);
    if (!folder.apps.isEmpty()) {
        if (!list.isEmpty())
            list << divider();
        // The identifiers are copied now, so "Open All" activates the apps the folder had when the
        // menu was built.
        const QStringList bundleIdentifiers = folder.appBundleIdentifiers();
        list << ContextAction::makeAction(localized("Open All"), [bundleIdentifiers] {
            for (const QString& bundleIdentifier : bundleIdentifiers)
                WorkspaceService::shared().activateApplication(bundleIdentifier);
        });
    }
    if (std::optional<ContextAction> windows = appFolderWindowsAction(folder)) {
        if (!list.isEmpty())
            list << divider();
        list << std::move(*windows);
    }
    QList<ContextAction> members;
    for (const AppTile& app : folder.apps)
        members << appFolderMemberAction(tile.id, app);
    if (!members.isEmpty()) {
        if (!list.isEmpty())
            list << divider();
        list << ContextAction::makeSubmenu(localized("Apps"), members);
    }
    return list;
}

QList<ContextAction> prependWindowActions(const QList<AppWindow>& windows, QList<ContextAction> base)
{
    // Without windows the base is returned untouched, dividers included; tidying happens only
    // after the two lists are joined.
    if (windows.isEmpty())
        return base;
    QList<ContextAction> list;
    for (const AppWindow& window : windows) {
        QString title = window.windowTitle;
        if (window.isMinimized)
            title += localized(" (Minimized)");
        // The closure keeps its own copy of the window, since the list it came from is gone by the
        // time the entry is chosen.
        list << ContextAction::makeAction(title, [window] { focusWindow(window); });
    }
    if (!base.isEmpty()) {
        list << divider();
        list << base;
    }
    // The base may start with a divider of its own: one window and [divider, A] join as [window,
    // divider, divider, A], which becomes [window, divider, A].
    tidyDividers(list);
    return list;
}

QList<ContextAction> appActions(const Tile& tile, const AppTile& app, quint64 modifierFlags, const std::optional<QList<ContextAction>>& catalog)
{
    // Windows are looked up by bundle identifier, so an app without one gets no menu at all.
    if (app.bundleIdentifier.isEmpty())
        return {};
    const QList<AppWindow> windows = WindowRegistry::shared().windowsForBundleIdentifier(app.bundleIdentifier);
    QList<ContextAction> base = catalog ? catalogAppActions(*catalog, app) : defaultAppActions(tile, app, modifierFlags);
    // The order of these steps sets the layout. Windows go above the base, and for the Finder the
    // home and recent block then goes above everything added so far. The folder removal step runs
    // last and so works on the complete menu.
    QList<ContextAction> list = prependWindowActions(windows, std::move(base));
    list = prependFinderActions(std::move(list), app);
    list = finderHomeAndRecentEntries(std::move(list), app);
    return insertRemoveFromFolderAction(std::move(list), tile, app);
}

void focusWindow(const AppWindow& window)
{
    // The preview is captured only once the registry reports that the window took focus; a failed
    // focus ends here without further action.
    if (WindowRegistry::shared().focus(window))
        WorkspaceService::shared().capturePreviewAfterFocus(window);
}

} // namespace TileMenus

} // namespace palvo
