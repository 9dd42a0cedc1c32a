#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/ContextAction.h"
#include "workspace/AppWindow.h"
#include "workspace/WindowRegistry.h"

#include <QList>
#include <QString>

#include <Qt>
#include <optional>
#include <vector>

namespace palvo {

// The platform's modifier flags as a bit set, as menu builders receive them.
namespace ModifierFlag {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
} // namespace ModifierFlag

// The bit set of the keyboard modifiers Qt reports (Alt is the option key, Meta the
// command key).
quint64 modifierFlags(Qt::KeyboardModifiers modifiers);

// The context menus of the dock's tiles, of widget tiles and of the dock's background,
// built as lists of `ContextAction`. The builders keep no state and change nothing: each
// call reads the tile, the settings and the services as they are now and returns fresh
// entries, whose handlers capture copies of what they act on. Main thread only.
namespace TileMenus {

// The tile's whole menu: the action catalog's when it has one for the tile's kind,
// joined with the tile's own entries, else the built-in menu. Empty: the tile has none.
QList<ContextAction> contextActions(const Tile& tile, quint64 modifierFlags);
// The same with the catalog's answer given.
QList<ContextAction> contextActions(const Tile& tile, quint64 modifierFlags, const std::optional<QList<ContextAction>>& catalog);

// Whether the tile stands for a stored dock item that can be edited and removed.
bool isStoredTile(const QString& tileID);
// Appends a divider unless the list is empty or already ends with one.
void appendDividerIfNeeded(QList<ContextAction>& actions);
// Removes the tile's stored item; nothing for a tile that is not stored.
void removeFromDock(const QString& tileID);

// ---- Pieces of the tile menus ----
QList<ContextAction> tileEditingActions(const Tile& tile);
QList<ContextAction> folderOptionActions(const Tile& tile);
QList<ContextAction> folderViewModeActions(const Tile& tile);
QList<ContextAction> appFolderActions(const Tile& tile, const AppFolderTile& folder);
// The windows' entries in front of the base list, then the dividers tidied.
QList<ContextAction> prependWindowActions(const QList<AppWindow>& windows, QList<ContextAction> base);
QList<ContextAction> appActions(const Tile& tile, const AppTile& app, quint64 modifierFlags, const std::optional<QList<ContextAction>>& catalog);
QList<ContextAction> launchpadActions(const Tile& tile);
QList<ContextAction> startMenuActions(const Tile& tile);
QList<ContextAction> folderActions(const Tile& tile, const FolderTile& folder, const std::optional<QList<ContextAction>>& catalog);
QList<ContextAction> trashActions();

// ---- Application entries ----
QList<ContextAction> defaultAppActions(const Tile& tile, const AppTile& app, quint64 modifierFlags);
QList<ContextAction> catalogAppActions(QList<ContextAction> catalog, const AppTile& app);
QList<ContextAction> prependFinderActions(QList<ContextAction> actions, const AppTile& app);

// ---- The Finder tile's home folder and recent files ----
// At most this many recent files stand in the menu itself; the rest go under "More".
inline constexpr int finderRecentFilesShownDirectly = 10;
// The home folder's submenu and the recent files in front of the Finder's menu; any
// other application's menu unchanged.
QList<ContextAction> finderHomeAndRecentEntries(QList<ContextAction> menu, const AppTile& app);
// A folder submenu's entries, listed each time it opens: its visible items by name
// (subfolders again as folder submenus), then "Open in <file manager>".
QList<ContextAction> folderContentsEntries(const QUrl& folder);
QList<ContextAction> recentFileEntries();
QList<ContextAction> insertRemoveFromFolderAction(QList<ContextAction> actions, const Tile& tile, const AppTile& app);
ContextAction appFolderMemberAction(const QString& folderTileID, const AppTile& app);
// The "Show as Widget" submenu: the application's icon or one of its widgets, and the span
// of the one shown. None inside a folder or when the application has no widget at all.
std::optional<ContextAction> showAsWidgetAction(const AppTile& app);
std::optional<ContextAction> appFolderWindowsAction(const AppFolderTile& folder);
// Applies a window operation of the registry (focus or close) to the window.
void runWindowAction(const AppWindow& window, bool (WindowRegistry::*operation)(const AppWindow&));
QList<ContextAction> minimizedWindowActions(const AppWindow& window);
QList<ContextAction> smartStackActions(const Tile& tile, const SmartStackTile& stack);
void focusWindow(const AppWindow& window);

// ---- Widget tiles ----
QList<ContextAction> widgetActions(const Tile& tile, const WidgetTile& widget);
// The "Span" submenu of a stored widget whose kind can take two spans or more here.
std::optional<ContextAction> spanAction(const Tile& tile, const WidgetTile& widget);
// The spans a widget of the kind can take at the dock's edge: one on a side dock, else the
// kind's spans up to three.
std::vector<TileSpan> availableWidgetSpans(const WidgetKind& kind);
QString spanTitle(TileSpan span);
ContextAction removeWidgetAction(const Tile& tile, const WidgetTile& widget, const QString& title);
// The application a now-playing widget stands for; none when it is not known.
std::optional<QString> nowPlayingPlayerBundleIdentifier(const QString& ownerBundleIdentifier);

// ---- The dock's own menu ----
// The dock background menu: hiding, magnification, position, editing, troubleshooting,
// feedback, about, settings and quit.
QList<ContextAction> dockBackgroundActions();
QList<ContextAction> positionActions();
QList<ContextAction> troubleshootActions();

} // namespace TileMenus

} // namespace palvo
