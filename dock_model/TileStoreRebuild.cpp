// The rebuild of the dock's tile list from its sections, the running applications, the
// minimized windows and the widgets shown in place of applications.

#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaPlaybackService.h"
#include "workspace/WorkspaceService.h"

#include <cstdio>

namespace palvo {

namespace {

// Each rebuild composes a whole new list and publishes it with a single set at the end. The order
// is Finder, pinned tiles, running applications, then the trailing section merged with minimized
// windows. Both sections must have been refreshed beforehand, as their tiles are only read here;
// displayedRunning_ is the state carried from one rebuild to the next. Two passes over the
// finished list then swap in widgets and drop repeated ids.
const QLatin1StringView kFinderIdentifier(TileStore::kFinderBundleIdentifier);

// "minimized-window:" and the window's preview id ("ax:" and the element's hash in
// lower-case hexadecimal), made with one allocation.
QString minimizedWindowTileID(const AppWindow& window)
{
    // The longest text fits: 20 characters of prefix, at most 16 hexadecimal digits for 64 bits
    // and the terminator make 37. So nothing is cut off and the returned length is the true one. A
    // hash of 255 gives "minimized-window:ax:ff".
    char text[48];
    const int length = std::snprintf(text, sizeof text, "minimized-window:ax:%llx", static_cast<unsigned long long>(window.element.hash()));
    return QString::fromLatin1(text, length);
}
} // namespace

// ---- The rebuild ----

void TileStore::rebuildTiles()
{
    ++rebuildCount_;
    PalvoPreferences& prefs = *preferences_;
    const RebuildContext context = makeRebuildContext();

    // The pinned section without Finder tiles: the Finder has its own place in front.
    QList<Tile> pinnedBase;
    // Leaves room for the running tiles too, which join this list when no separator is shown.
    pinnedBase.reserve(pinnedTiles_.size() + workspace_->runningApps().get().size());
    for (const Tile& tile : pinnedTiles_) {
        const AppTile* app = tile.content.app();
        if (app && app->bundleIdentifier == kFinderIdentifier)
            continue;
        pinnedBase.append(tile);
    }
    // Collected from tiles rather than stored items, so a pinned item that got no tile does not
    // keep its running application out of the dock.
    const QSet<QString> pinnedApps = bundleIdentifiersOfTiles(pinnedBase);

    QList<RunningApp> candidates;
    const QList<RunningApp>& running = workspace_->runningApps().get();
    candidates.reserve(running.size());
    for (const RunningApp& app : running) {
        if (app.bundleIdentifier == kFinderIdentifier || pinnedApps.contains(app.bundleIdentifier) || context.hidden.contains(app.bundleIdentifier))
            continue;
        candidates.append(app);
    }
    // The previous order is an input to the new one, so this runs even when running applications
    // are not shown; skipping it would leave a stale order for when they are.
    displayedRunning_ = orderRunning(displayedRunning_, candidates, pinnedApps, context.hidden);

    const bool shelve = prefs.enablesShelveMode();
    // Both hiding preferences count only in shelve mode; outside it Finder and Trash stay,
    // whatever is stored.
    const bool finderHidden = shelve && prefs.shelveHidesFinder();
    const bool trashHidden = shelve && prefs.shelveHidesTrash();

    QList<Tile> runningTiles;
    if (prefs.showsRunningApps()) {
        const bool onlyRunning = prefs.hidesRecentApps();
        const QHash<QString, RunningApp>& runningByID = workspace_->runningByBundleID();
        runningTiles.reserve(displayedRunning_.size());
        for (const RunningApp& app : displayedRunning_) {
            // The ordered list may hold applications that have quit. They are skipped only as
            // tiles and stay in displayedRunning_.
            if (onlyRunning && !runningByID.contains(app.bundleIdentifier))
                continue;
            runningTiles.append(Tile { joinedID({ u"running:", app.bundleIdentifier }), AppTile { app.bundleIdentifier, app.localizedName, std::nullopt } });
        }
    }

    QList<Tile> minimizedTiles;
    if (prefs.showsMinimizedWindows()) {
        const QList<AppWindow>& windows = workspace_->minimizedWindows().get();
        minimizedTiles.reserve(windows.size());
        for (const AppWindow& window : windows)
            minimizedTiles.append(Tile { minimizedWindowTileID(window), window });
    }

    const bool separator = prefs.effectiveShowsActivePinnedSeparator();
    // runningTiles keeps its contents after this, and the separator test further down is what
    // prevents the tiles from being added twice.
    if (!separator)
        pinnedBase.append(runningTiles);

    QList<Tile> list;
    list.reserve(pinnedBase.size() + runningTiles.size() + trailingTiles_.size() + minimizedTiles.size() + 8);
    if (!finderHidden)
        appendSectionTiles(list, QList<Tile> { finderTile() }, context);
    appendSectionTiles(list, pinnedBase, context);
    if (separator && !runningTiles.isEmpty()) {
        list.append(Tile { QStringLiteral("divider:running"), TileContent::divider() });
        appendSectionTiles(list, runningTiles, context);
    }
    // Added even when nothing follows it, unlike the running divider, which needs at least one
    // running tile.
    list.append(Tile { QStringLiteral("divider:trailing"), TileContent::divider() });
    for (Tile& tile : trailingTilesWithMinimizedWindows(minimizedTiles))
        if (!(trashHidden && tile.content.is(TileContent::Case::trash)))
            list.append(std::move(tile));

    // Only content changes in this pass, not ids, so the one after it still compares the original
    // ids. Setting tiles_ last keeps the half-built list from being published.
    showAppWidgetDisplays(list);
    keepFirstOfEachID(list);
    tiles_.set(std::move(list));
}

void TileStore::showAppWidgetDisplays(QList<Tile>& list) const
{
    const std::vector<AppWidgetDisplay>& displays = preferences_->appWidgetDisplays();
    const std::vector<PinnedTileItem>& pinnedItems = preferences_->pinnedItems();
    if (displays.empty())
        return;
    // Taken from the stored folders, not from tiles: a folder reduced to one application is shown
    // as a plain application tile, yet its member still counts here and gets no widget.
    QSet<QString> folderMembers;
    for (const PinnedTileItem& item : pinnedItems)
        if (item.kind == PinnedTileItemKind::appFolder)
            for (const QString& identifier : item.folderBundleIdentifiers)
                if (!identifier.isEmpty())
                    folderMembers.insert(identifier);
    for (Tile& tile : list) {
        const AppTile* app = tile.content.app();
        if (!app)
            continue;
        // Only the first entry for the application is considered; if that one is not to be shown,
        // a later entry is not tried.
        const auto display = std::find_if(displays.begin(), displays.end(),
            [&app](const AppWidgetDisplay& d) { return d.bundleIdentifier == app->bundleIdentifier; });
        if (display == displays.end() || folderMembers.contains(app->bundleIdentifier) || !isAppWidgetDisplayShown(*display))
            continue;
        // Built completely before the assignment, because app points into tile.content and would
        // dangle once the content is replaced.
        AppTile shown { app->bundleIdentifier, app->displayName,
            WidgetTile { joinedID({ app->bundleIdentifier, u":", widgetKindRawValue(display->kind) }), widgetKindTitle(display->kind), display->kind,
                app->bundleIdentifier, display->span } };
        tile.content = TileContent(std::move(shown));
    }
}

void TileStore::keepFirstOfEachID(QList<Tile>& list)
{
    // Several stored items can share an id (an imported duplicate, a folder listing an
    // application twice, two equal widget placements). The list keeps the first tile
    // of each id, so a tile id always names one tile, the one its stored item's lookup
    // finds.
    QSet<QString> seen;
    seen.reserve(list.size());
    // This first pass only looks for a repeat, so the usual list without one is left untouched.
    bool repeated = false;
    for (const Tile& tile : list) {
        if (seen.contains(tile.id)) {
            repeated = true;
            break;
        }
        seen.insert(tile.id);
    }
    if (!repeated)
        return;
    // The set still holds the ids met before the first repeat. For a, b, a it contains a and b,
    // and without clearing it the removal would drop all three tiles instead of just the last.
    seen.clear();
    // The predicate changes the set as it goes, so keeping the first tile of each id depends on
    // visiting the list once, from front to back.
    list.removeIf([&seen](const Tile& tile) {
        if (seen.contains(tile.id))
            return true;
        seen.insert(tile.id);
        return false;
    });
}

} // namespace palvo
