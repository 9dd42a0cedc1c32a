#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "foundation/ObservationBridge.h"
#include "foundation/UserDefaults.h"
#include "platform/DistributedNotifications.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaPlaybackService.h"
#include "workspace/WorkspaceService.h"

#include <cstdio>

namespace palvo {

namespace {
const QLatin1StringView kFinder(TileStore::kFinderBundleIdentifier);

// "minimized-window:" and the window's preview id ("ax:" and the element's hash in
// lower-case hexadecimal), made with one allocation.
QString minimizedWindowTileID(const AppWindow& window)
{
    char text[48];
    const int length = std::snprintf(text, sizeof text, "minimized-window:ax:%llx", static_cast<unsigned long long>(window.element.hash()));
    return QString::fromLatin1(text, length);
}
} // namespace

// ---- Creation ----

TileStore::TileStore()
{
    preferences_ = &PalvoPreferences::shared();
    mediaPlayback_ = &MediaPlaybackService::shared();
    workspace_ = &WorkspaceService::shared();
    defaults_ = &UserDefaults::standard();

    if (const auto stored = defaults_->stringList(QString::fromLatin1(kExpandedInlineAppFolderIDsKey)))
        expandedInlineAppFolderIDs_ = std::set<QString>(stored->begin(), stored->end());

    loadSystemDockTiles(false);
    startObserving();
}

TileStore::~TileStore()
{
    notificationObserver_.cancel();
    cancellables_.clear();
    alive_.reset();
}

void TileStore::startObserving()
{
    const std::weak_ptr<int> weak = alive_;

    if (auto center = Platform::find<DistributedNotificationCenter>()) {
        notificationObserver_ = center->addObserver(QString::fromLatin1(kSystemDockChangedNotification), [weak, this] {
            if (weak.lock())
                loadSystemDockTiles(false);
        });
    }

    const auto rebuildWhileAlive = [weak, this](const auto&) {
        if (weak.lock())
            rebuildTiles();
    };
    workspace_->runningApps().publisher().receiveOnMain().sink(rebuildWhileAlive).storeIn(cancellables_);
    workspace_->minimizedWindows().publisher().receiveOnMain().sink(rebuildWhileAlive).storeIn(cancellables_);

    // Each loop reads its settings, then runs its steps; everything read on the way (the
    // rebuild reads most settings) is tracked too, so a setting that every rebuild reads
    // wakes all six loops.
    PalvoPreferences* prefs = preferences_;
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->pinnedItems();
        if (!weak.lock())
            return;
        pruneFolderAppWidgetDisplays();
        refreshPinnedTiles();
        rebuildTiles();
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->widgetPlacements();
        if (weak.lock())
            rebuildTiles();
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->appWidgetDisplays();
        if (weak.lock())
            rebuildTiles();
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->hiddenAppBundleIdentifiers();
        if (!weak.lock())
            return;
        refreshPinnedTiles();
        rebuildTiles();
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->trailingItems();
        if (!weak.lock())
            return;
        refreshTrailingTiles();
        rebuildTiles();
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak, this, prefs] {
        (void)prefs->showsGroupedOpenedAppsInDock();
        (void)prefs->effectiveShowsActivePinnedSeparator();
        (void)prefs->showsRunningApps();
        (void)prefs->showsMinimizedWindows();
        (void)prefs->enablesShelveMode();
        (void)prefs->shelveHidesFinder();
        (void)prefs->shelveHidesTrash();
        (void)prefs->hidesRecentApps();
        if (weak.lock())
            rebuildTiles();
    }).storeIn(cancellables_);

    mediaPlayback_->statesByBundleIdentifier()
        .publisher()
        .receiveOnMain()
        .sink([weak, this](const MediaPlaybackService::States&) {
            if (!weak.lock())
                return;
            refreshPinnedTiles();
            refreshTrailingTiles();
            rebuildTiles();
        })
        .storeIn(cancellables_);
}

const Logger& TileStore::log()
{
    static const Logger logger(QStringLiteral("TileStore"));
    return logger;
}

void TileStore::setExpandedInlineAppFolderIDs(std::set<QString> identifiers)
{
    if (identifiers == expandedInlineAppFolderIDs_)
        return;
    expandedInlineAppFolderIDs_ = std::move(identifiers);
    defaults_->set(QString::fromLatin1(kExpandedInlineAppFolderIDsKey),
        PlistValue(QStringList(expandedInlineAppFolderIDs_.begin(), expandedInlineAppFolderIDs_.end())));
}

// ---- Pinned applications ----

bool TileStore::isAppPinned(const QString& bundleIdentifier) const
{
    for (const PinnedTileItem& item : preferences_->pinnedItems()) {
        if (item.kind == PinnedTileItemKind::appFolder && item.folderBundleIdentifiers.contains(bundleIdentifier))
            return true;
        if (item.kind == PinnedTileItemKind::app && item.bundleIdentifier == bundleIdentifier)
            return true;
    }
    return false;
}

bool TileStore::isAppInPinnedFolder(const QString& bundleIdentifier) const
{
    if (bundleIdentifier.isEmpty())
        return false;
    for (const PinnedTileItem& item : preferences_->pinnedItems())
        if (item.kind == PinnedTileItemKind::appFolder && item.folderBundleIdentifiers.contains(bundleIdentifier))
            return true;
    return false;
}

bool TileStore::setAppPinned(const QString& bundleIdentifier, bool pinned)
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier == kFinder)
        return false;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    const auto isItsAppItem = [&bundleIdentifier](const PinnedTileItem& item) {
        return item.kind == PinnedTileItemKind::app && item.bundleIdentifier == bundleIdentifier;
    };
    const bool hasAppItem = std::any_of(items.begin(), items.end(), isItsAppItem);
    if (pinned) {
        if (hasAppItem)
            return false;
        items.push_back(PinnedTileItem::makeApp(bundleIdentifier));
    } else {
        if (!hasAppItem)
            return false;
        std::erase_if(items, isItsAppItem);
    }
    preferences_->pinnedItems.set(std::move(items));
    refreshPinnedTiles();
    rebuildTiles();
    return true;
}

// ---- Refreshing ----

void TileStore::refreshPinnedTiles()
{
    QList<Tile> tiles;
    const std::vector<PinnedTileItem>& items = preferences_->pinnedItems();
    tiles.reserve(static_cast<qsizetype>(items.size()));
    for (const PinnedTileItem& item : items)
        if (auto tile = tileForPinnedItem(item))
            tiles.append(std::move(*tile));
    pinnedTiles_ = std::move(tiles);
}

void TileStore::refreshTrailingTiles()
{
    const std::vector<TrailingTileItem>& stored = preferences_->trailingItems();
    const bool hasTrash = std::any_of(stored.begin(), stored.end(), [](const TrailingTileItem& item) { return item.kind == TrailingTileItemKind::trash; });
    QList<Tile> tiles;
    tiles.reserve(static_cast<qsizetype>(stored.size()) + 1);
    for (const TrailingTileItem& item : stored)
        if (auto tile = tileForTrailingItem(item))
            tiles.append(std::move(*tile));
    if (!hasTrash) {
        if (auto trash = tileForTrailingItem(TrailingTileItem::makeTrash()))
            tiles.append(std::move(*trash));
    }
    trailingTiles_ = std::move(tiles);
}

void TileStore::pruneFolderAppWidgetDisplays()
{
    QSet<QString> members;
    for (const PinnedTileItem& item : preferences_->pinnedItems())
        if (item.kind == PinnedTileItemKind::appFolder)
            for (const QString& identifier : item.folderBundleIdentifiers)
                members.insert(identifier);
    if (members.isEmpty())
        return;
    const std::vector<AppWidgetDisplay>& stored = preferences_->appWidgetDisplays();
    std::vector<AppWidgetDisplay> kept;
    kept.reserve(stored.size());
    for (const AppWidgetDisplay& display : stored)
        if (!members.contains(display.bundleIdentifier))
            kept.push_back(display);
    if (kept.size() != stored.size())
        preferences_->appWidgetDisplays.set(std::move(kept));
}

// ---- The rebuild ----

void TileStore::rebuildTiles()
{
    ++rebuildCount_;
    PalvoPreferences& prefs = *preferences_;
    const RebuildContext context = makeRebuildContext();

    // The pinned section without Finder tiles: the Finder has its own place in front.
    QList<Tile> pinnedBase;
    pinnedBase.reserve(pinnedTiles_.size() + workspace_->runningApps().get().size());
    for (const Tile& tile : pinnedTiles_) {
        const AppTile* app = tile.content.app();
        if (app && app->bundleIdentifier == kFinder)
            continue;
        pinnedBase.append(tile);
    }
    const QSet<QString> pinnedApps = bundleIdentifiersOfTiles(pinnedBase);

    QList<RunningApp> candidates;
    const QList<RunningApp>& running = workspace_->runningApps().get();
    candidates.reserve(running.size());
    for (const RunningApp& app : running) {
        if (app.bundleIdentifier == kFinder || pinnedApps.contains(app.bundleIdentifier) || context.hidden.contains(app.bundleIdentifier))
            continue;
        candidates.append(app);
    }
    displayedRunning_ = orderRunning(displayedRunning_, candidates, pinnedApps, context.hidden);

    const bool shelve = prefs.enablesShelveMode();
    const bool finderHidden = shelve && prefs.shelveHidesFinder();
    const bool trashHidden = shelve && prefs.shelveHidesTrash();

    QList<Tile> runningTiles;
    if (prefs.showsRunningApps()) {
        const bool onlyRunning = prefs.hidesRecentApps();
        const QHash<QString, RunningApp>& runningByID = workspace_->runningByBundleID();
        runningTiles.reserve(displayedRunning_.size());
        for (const RunningApp& app : displayedRunning_) {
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
    list.append(Tile { QStringLiteral("divider:trailing"), TileContent::divider() });
    for (Tile& tile : trailingTilesWithMinimizedWindows(minimizedTiles))
        if (!(trashHidden && tile.content.is(TileContent::Case::trash)))
            list.append(std::move(tile));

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
        const auto display = std::find_if(displays.begin(), displays.end(),
            [&app](const AppWidgetDisplay& d) { return d.bundleIdentifier == app->bundleIdentifier; });
        if (display == displays.end() || folderMembers.contains(app->bundleIdentifier) || !isAppWidgetDisplayShown(*display))
            continue;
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
    seen.clear();
    list.removeIf([&seen](const Tile& tile) {
        if (seen.contains(tile.id))
            return true;
        seen.insert(tile.id);
        return false;
    });
}

} // namespace palvo
