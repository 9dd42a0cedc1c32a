/*
 * Builds the context menu entries for application, application folder, minimized window and smart
 * stack tiles as lists of ContextAction values. The builders read the store, the preferences, the
 * workspace and the window registry while the menu is put together, so the entries offered and the
 * ones marked reflect that moment. What an entry does runs later: its closure holds copies of
 * identifiers or windows and looks the shared services up again when chosen. Builders that may
 * have nothing to offer return an empty optional, and the menus here then leave the entry out.
 */
#include "tiles/menus/TileContextMenus.h"

#include "dock_model/TileStore.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QSet>

namespace palvo::TileMenus {

namespace {

const QString finderBundleIdentifier = QStringLiteral("com.apple.finder");
const QString folderRunningPrefix = QStringLiteral("folder-running:");

// False for an empty list too, so callers about to add a divider test for emptiness first;
// otherwise the list would begin with one.
bool endsWithDivider(const QList<ContextAction>& actions)
{
    return !actions.isEmpty() && actions.last().kind == ContextAction::Kind::divider;
}

// Empty both when no Workspace is registered and when nothing runs under the identifier. If
// several processes share it, the first one listed stands for the application.
std::optional<RunningApplication> firstRunning(const QString& bundleIdentifier)
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return std::nullopt;
    const QList<RunningApplication> running = workspace->runningApplications(bundleIdentifier);
    if (running.isEmpty())
        return std::nullopt;
    return running.first();
}

// Does nothing if the application has quit since the menu was built. A value from firstRunning
// also means a Workspace was found, which is why the second lookup goes unchecked.
void showAllWindows(const QString& bundleIdentifier, const QString& tileID)
{
    const std::optional<RunningApplication> app = firstRunning(bundleIdentifier);
    if (!app)
        return;
    auto workspace = Platform::find<Workspace>();
    workspace->unhide(app->processIdentifier);
    workspace->activate(app->processIdentifier, 0);
    // Posted so that the windows are asked for on a later turn, once the unhide and activate calls
    // have been made. The strings are captured by value because this function has returned by
    // then.
    postToMain([bundleIdentifier, tileID] { WorkspaceService::shared().showApplicationWindows(bundleIdentifier, tileID); });
}

void hideApplication(const QString& bundleIdentifier)
{
    if (const std::optional<RunningApplication> app = firstRunning(bundleIdentifier))
        Platform::find<Workspace>()->hide(app->processIdentifier);
}

// Empty for an application that is already hidden, because the entry can only set the flag, not
// clear it. Both application menus get the entry from here and so follow the same rule.
std::optional<ContextAction> hideInPalvoAction(const AppTile& app)
{
    if (app.bundleIdentifier == finderBundleIdentifier || PalvoPreferences::shared().isAppHidden(app.bundleIdentifier))
        return std::nullopt;
    const QString bundleIdentifier = app.bundleIdentifier;
    return ContextAction::makeAction(localized("Hide in Palvo"), [bundleIdentifier] { PalvoPreferences::shared().setAppHidden(bundleIdentifier, true); });
}

} // namespace

// Groups are separated by dividers, and each optional group brings its own leading one. A running,
// stored application other than Finder gets four groups: Open and Show All Windows, Options,
// Remove from Dock, then Hide and Quit. One that is neither running nor stored gets just Open, a
// divider and Options.
QList<ContextAction> defaultAppActions(const Tile& tile, const AppTile& app, quint64 modifierFlags)
{
    const QString bundleIdentifier = app.bundleIdentifier;
    const bool running = WorkspaceService::shared().isRunning(bundleIdentifier);
    // Read from the id's prefix rather than asked of the store; it both marks Keep in Dock and
    // decides which way that entry switches.
    const bool pinned = tile.id.startsWith(QStringLiteral("pinned:"));
    const bool notFinder = bundleIdentifier != finderBundleIdentifier;

    QList<ContextAction> list;
    list << ContextAction::makeAction(localized("Open"), [bundleIdentifier] { WorkspaceService::shared().activateApplication(bundleIdentifier); });
    if (running) {
        const QString tileID = tile.id;
        list << ContextAction::makeAction(localized("Show All Windows"), [bundleIdentifier, tileID] { showAllWindows(bundleIdentifier, tileID); });
    }
    list << ContextAction::makeDivider();

    QList<ContextAction> options;
    if (notFinder)
        options << ContextAction::makeAction(localized("Keep in Dock"),
            [bundleIdentifier, pinned] { TileStore::shared().setAppPinned(bundleIdentifier, !pinned); }, {}, pinned);
    if (std::optional<ContextAction> widget = showAsWidgetAction(app))
        options << *widget;
    if (std::optional<ContextAction> hide = hideInPalvoAction(app))
        options << *hide;
    // Added without a condition, so the Options submenu has at least this entry even when the
    // three before it are left out.
    options << ContextAction::makeAction(desktopText("Show in {fileManager}"),
        [bundleIdentifier] { WorkspaceService::shared().revealApplicationInFinder(bundleIdentifier); });
    list << ContextAction::makeSubmenu(localized("Options"), options);

    if (isStoredTile(tile.id)) {
        const QString tileID = tile.id;
        list << ContextAction::makeDivider() << ContextAction::makeAction(localized("Remove from Dock"), [tileID] { removeFromDock(tileID); });
    }
    if (running && notFinder) {
        // The modifier is read once, while the menu is built. Title and closure share the result,
        // so an entry shown as Force Quit still forces after the key is released.
        const bool force = (modifierFlags & ModifierFlag::option) != 0;
        list << ContextAction::makeDivider()
             << ContextAction::makeAction(localized("Hide"), [bundleIdentifier] { hideApplication(bundleIdentifier); })
             << ContextAction::makeAction(force ? QStringLiteral("Force Quit") : QStringLiteral("Quit"),
                    [bundleIdentifier, force] { WorkspaceService::shared().terminateApplication(bundleIdentifier, force); }, {}, false, force);
    }
    return list;
}

// Adds the dock's own entries to a menu supplied by the caller. They join the first submenu titled
// Options, or a new one at the end if none matches; with nothing to add, the catalog comes back
// unchanged.
QList<ContextAction> catalogAppActions(QList<ContextAction> catalog, const AppTile& app)
{
    QList<ContextAction> extras;
    if (std::optional<ContextAction> widget = showAsWidgetAction(app))
        extras << *widget;
    if (std::optional<ContextAction> hide = hideInPalvoAction(app)) {
        if (!extras.isEmpty())
            extras << ContextAction::makeDivider();
        extras << *hide;
    }
    if (extras.isEmpty())
        return catalog;
    for (ContextAction& entry : catalog) {
        if (entry.kind != ContextAction::Kind::submenu || entry.title != QStringLiteral("Options"))
            continue;
        QList<ContextAction> children = entry.children;
        if (!children.isEmpty() && !endsWithDivider(children))
            children << ContextAction::makeDivider();
        children << extras;
        // The loop variable is a reference, so this replaces the submenu where it stands and keeps
        // its position. Returning straight away keeps the extras from being added to a second
        // match.
        entry = ContextAction::makeSubmenu(localized("Options"), children);
        return catalog;
    }
    if (!catalog.isEmpty() && !endsWithDivider(catalog))
        catalog << ContextAction::makeDivider();
    catalog << ContextAction::makeSubmenu(localized("Options"), extras);
    return catalog;
}

QList<ContextAction> prependFinderActions(QList<ContextAction> actions, const AppTile&)
{
    return actions;
}

// Applies to ids made of the folder prefix, the folder's own part, a colon and the application's
// identifier; for others the list is returned as it came. The length test demands a non-empty
// middle and stops prefix and suffix from sharing a colon: "folder-running:org.example.app" has 30
// characters, the two together need 31, so it is refused.
QList<ContextAction> insertRemoveFromFolderAction(QList<ContextAction> actions, const Tile& tile, const AppTile& app)
{
    const QString suffix = QStringLiteral(":") + app.bundleIdentifier;
    const QString& id = tile.id;
    if (!id.startsWith(folderRunningPrefix) || !id.endsWith(suffix) || id.size() <= folderRunningPrefix.size() + suffix.size())
        return actions;
    // Cuts out the middle and puts the pinned prefix before it. For
    // "folder-running:abc:org.example.app" the prefix takes 15 of 34 characters and the suffix 16,
    // leaving the 3 of "abc", so the folder is "pinned:abc".
    const QString folderTileID = QStringLiteral("pinned:") + id.mid(folderRunningPrefix.size(), id.size() - folderRunningPrefix.size() - suffix.size());
    const QString bundleIdentifier = app.bundleIdentifier;
    if (!actions.isEmpty() && !endsWithDivider(actions))
        actions << ContextAction::makeDivider();
    actions << ContextAction::makeAction(localized("Remove from Folder"),
        [folderTileID, bundleIdentifier] { TileStore::shared().removeAppFromFolder(folderTileID, bundleIdentifier); },
        symbolImage(QStringLiteral("folder.badge.minus")));
    return actions;
}

// Takes the folder's tile id ready made, where insertRemoveFromFolderAction has to derive it from
// the member's id.
ContextAction appFolderMemberAction(const QString& folderTileID, const AppTile& app)
{
    const QString bundleIdentifier = app.bundleIdentifier;
    return ContextAction::makeSubmenu(app.displayName,
        { ContextAction::makeAction(localized("Open"), [bundleIdentifier] { WorkspaceService::shared().activateApplication(bundleIdentifier); }),
            ContextAction::makeAction(localized("Remove from Folder"),
                [folderTileID, bundleIdentifier] { TileStore::shared().removeAppFromFolder(folderTileID, bundleIdentifier); }) });
}

// Empty for an application without an identifier or inside a pinned folder, and when there is
// neither a widget to offer nor one displayed.
std::optional<ContextAction> showAsWidgetAction(const AppTile& app)
{
    TileStore& store = TileStore::shared();
    const QString bundleIdentifier = app.bundleIdentifier;
    if (bundleIdentifier.isEmpty() || store.isAppInPinnedFolder(bundleIdentifier))
        return std::nullopt;
    const QList<WidgetTile> offered = store.appWidgetOptions(bundleIdentifier);
    const std::optional<AppWidgetDisplay> current = store.appWidgetDisplay(bundleIdentifier);
    // A widget already displayed keeps the submenu alive even when none is offered now, so App
    // Icon remains there to turn it off.
    if (offered.isEmpty() && !current)
        return std::nullopt;

    QList<ContextAction> children;
    // Marked when no widget is displayed. Together with the comparison of kinds below, this shows
    // the current choice.
    children << ContextAction::makeAction(localized("App Icon"),
        [bundleIdentifier] { TileStore::shared().removeAppWidgetDisplay(bundleIdentifier); }, {}, !current);
    if (!offered.isEmpty()) {
        children << ContextAction::makeDivider();
        for (const WidgetTile& widget : offered) {
            const WidgetKind kind = widget.kind;
            children << ContextAction::makeAction(widget.title,
                [bundleIdentifier, kind] { TileStore::shared().setAppWidgetDisplay(bundleIdentifier, kind); }, {},
                current && current->kind == kind);
        }
    }
    if (current) {
        const std::vector<TileSpan> spans = availableWidgetSpans(current->kind);
        // A single span leaves nothing to choose, so the Span submenu needs at least two.
        if (spans.size() >= 2) {
            QList<ContextAction> spanEntries;
            for (TileSpan span : spans)
                spanEntries << ContextAction::makeAction(spanTitle(span),
                    [bundleIdentifier, span] { TileStore::shared().setAppWidgetSpan(bundleIdentifier, span); }, {}, span == current->span);
            children << ContextAction::makeDivider() << ContextAction::makeSubmenu(localized("Span"), spanEntries);
        }
    }
    return ContextAction::makeSubmenu(localized("Show as Widget"), children);
}

// Lists the folder's windows that are not minimized, in the registry's order, and adds tiling
// layouts when there are two or more. Empty when no such window exists.
std::optional<ContextAction> appFolderWindowsAction(const AppFolderTile& folder)
{
    // A set, so an application listed twice counts once. Blank identifiers are kept out, otherwise
    // windows without an identifier would match them.
    QSet<QString> bundleIdentifiers;
    for (const AppTile& app : folder.apps)
        if (!app.bundleIdentifier.isEmpty())
            bundleIdentifiers.insert(app.bundleIdentifier);
    if (bundleIdentifiers.isEmpty())
        return std::nullopt;
    QList<AppWindow> visible;
    for (const AppWindow& window : WindowRegistry::shared().windows().get())
        if (bundleIdentifiers.contains(window.bundleIdentifier) && !window.isMinimized)
            visible << window;
    if (visible.isEmpty())
        return std::nullopt;

    QList<ContextAction> children;
    for (const AppWindow& window : visible)
        children << ContextAction::makeAction(window.windowTitle, [window] { focusWindow(window); });
    if (visible.size() >= 2) {
        struct Layout {
            WindowTilingLayout layout;
            const char* title;
            const char* symbol;
        };
        static const Layout layouts[] = {
            { WindowTilingLayout::leftAndRight, "Left and Right", "rectangle.lefthalf.filled" },
            { WindowTilingLayout::rightAndLeft, "Right and Left", "rectangle.righthalf.filled" },
            { WindowTilingLayout::topAndBottom, "Top and Bottom", "rectangle.tophalf.filled" },
            { WindowTilingLayout::bottomAndTop, "Bottom and Top", "rectangle.bottomhalf.filled" },
            { WindowTilingLayout::quarters, "Quarters", "rectangle.split.2x2" },
        };
        children << ContextAction::makeDivider();
        for (const Layout& entry : layouts) {
            // Two windows get the four paired layouts; from three on, Quarters is offered as well.
            if (entry.layout == WindowTilingLayout::quarters && visible.size() < 3)
                continue;
            const WindowTilingLayout layout = entry.layout;
            // The closure holds the list as it was when the menu was built, so windows opened
            // later are not part of the tiling.
            children << ContextAction::makeAction(QString::fromLatin1(entry.title),
                [visible, layout] { WorkspaceService::shared().tileWindows(visible, layout); },
                symbolImage(QString::fromLatin1(entry.symbol)));
        }
    }
    return ContextAction::makeSubmenu(localized("Windows"), children);
}

// Takes the operation as a member pointer so that restoring and closing share one path to the
// registry. The operation's bool result is dropped.
void runWindowAction(const AppWindow& window, bool (WindowRegistry::*operation)(const AppWindow&))
{
    (WindowRegistry::shared().*operation)(window);
}

QList<ContextAction> minimizedWindowActions(const AppWindow& window)
{
    return {
        ContextAction::makeAction(localized("Restore Window"), [window] { runWindowAction(window, &WindowRegistry::focus); }),
        ContextAction::makeAction(localized("Close Window"), [window] { runWindowAction(window, &WindowRegistry::close); }),
    };
}

// The widget choices and the dock entries are independent: a stack with no candidates that is not
// stored yields an empty list.
QList<ContextAction> smartStackActions(const Tile& tile, const SmartStackTile&)
{
    const QString tileID = tile.id;
    TileStore& store = TileStore::shared();
    QList<ContextAction> list;
    QList<ContextAction> choices;
    for (const WidgetTile& choice : store.smartStackWidgetCandidates(tileID)) {
        const QString owner = choice.ownerBundleIdentifier;
        // Captured with the entry, which sends the opposite: an owner shown when the menu was
        // built is hidden on choosing it, and the other way round.
        const bool shown = store.isWidgetOwnerShownInSmartStack(tileID, owner);
        choices << ContextAction::makeAction(choice.title,
            [tileID, owner, shown] { TileStore::shared().setSmartStackWidgetShown(tileID, owner, !shown); }, {}, shown);
    }
    if (!choices.isEmpty())
        list << ContextAction::makeSubmenu(localized("Widgets"), choices);
    if (isStoredTile(tileID)) {
        // The divider is needed only after a Widgets submenu; without candidates the menu starts
        // at Edit Dock.
        if (!list.isEmpty())
            list << ContextAction::makeDivider();
        list << ContextAction::makeAction(localized("Edit Dock..."), [] { TileDockEditing::shared().setEditModeActive(true); })
             << ContextAction::makeAction(localized("Remove from Dock"), [tileID] { removeFromDock(tileID); });
    }
    return list;
}

} // namespace palvo::TileMenus
