/*
 * Sets up the dock's tile store, keeps it in step with its sources, and turns the stored pinned
 * and trailing items into prepared tile lists. A change in the settings, the workspace, the player
 * states or the system Dock arrives through a subscription made at creation. Its handler first
 * remakes the prepared lists the change affects, then calls rebuildTiles(), which assembles the
 * published list from them; the reverse order would publish stale tiles. Handlers hold a raw
 * pointer to the store beside a weak token, and must check the token before they touch the store.
 */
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

namespace palvo {

namespace {
// A view of the header's constant, so comparing a QString with it needs no temporary string.
const QLatin1StringView kFinder(TileStore::kFinderBundleIdentifier);
} // namespace

// ---- Creation ----

TileStore::TileStore()
{
    preferences_ = &PalvoPreferences::shared();
    mediaPlayback_ = &MediaPlaybackService::shared();
    workspace_ = &WorkspaceService::shared();
    defaults_ = &UserDefaults::standard();

    // Restored before the first load below, because that load already rebuilds the tile list and
    // the inline expansion of folders depends on these ids.
    if (const auto stored = defaults_->stringList(QString::fromLatin1(kExpandedInlineAppFolderIDsKey)))
        expandedInlineAppFolderIDs_ = std::set<QString>(stored->begin(), stored->end());

    loadSystemDockTiles(false);
    startObserving();
}

TileStore::~TileStore()
{
    // Subscriptions end first, then the token is released: a handler that still runs afterwards
    // gets null from its weak pointer and returns without using `this`.
    notificationObserver_.cancel();
    cancellables_.clear();
    alive_.reset();
}

void TileStore::startObserving()
{
    // A weak copy, since a shared one inside the handlers would keep the token alive after the
    // store is gone.
    const std::weak_ptr<int> weak = alive_;

    if (auto center = Platform::find<DistributedNotificationCenter>()) {
        notificationObserver_ = center->addObserver(QString::fromLatin1(kSystemDockChangedNotification), [weak, this] {
            if (weak.lock())
                loadSystemDockTiles(false);
        });
    }

    // The generic parameter lets one handler serve both publishers, whose value types differ; the
    // value itself is ignored.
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
        // Pruning comes before the rebuild, so that an application just put into a folder no
        // longer has its stored widget display when the list is assembled.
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
        // A hidden application yields no pinned tile, so a rebuild alone would still work from the
        // old pinned list.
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
            // Both sections can hold widgets that depend on what is playing, so both prepared
            // lists are remade.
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
    // An equal set is neither stored nor written. A changed one is persisted in the set's sorted
    // order; no rebuild is requested here.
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
    // Looks at the application's own item and not at folders. For an application held just by a
    // folder, isAppPinned() is true, yet pinning it here still appends an item and unpinning it
    // returns false.
    const bool hasAppItem = std::any_of(items.begin(), items.end(), isItsAppItem);
    if (pinned) {
        if (hasAppItem)
            return false;
        items.push_back(PinnedTileItem::makeApp(bundleIdentifier));
    } else {
        if (!hasAppItem)
            return false;
        // Removes duplicates too: unpinning A from A, B, A leaves B.
        std::erase_if(items, isItsAppItem);
    }
    preferences_->pinnedItems.set(std::move(items));
    // Done here directly, so the caller finds the lists up to date on return without depending on
    // the settings loop.
    refreshPinnedTiles();
    rebuildTiles();
    return true;
}

// ---- Refreshing ----

void TileStore::refreshPinnedTiles()
{
    // Built aside and assigned at the end. Items without a tile are skipped, so positions can
    // differ from the stored ones: with items A, B, C and no tile for B, C is at index 1 here but
    // 2 in the settings.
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
    // Asks the stored items, not the finished tiles, so a stored Trash keeps its place in the
    // order and no second one is appended. Stored folder, Trash, folder stays as it is; two
    // folders alone get the Trash as a third tile, hence the extra reserved place.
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
    // Without folder members nothing can be dropped, so the displays need not be read.
    if (members.isEmpty())
        return;
    const std::vector<AppWidgetDisplay>& stored = preferences_->appWidgetDisplays();
    std::vector<AppWidgetDisplay> kept;
    kept.reserve(stored.size());
    for (const AppWidgetDisplay& display : stored)
        if (!members.contains(display.bundleIdentifier))
            kept.push_back(display);
    // The loop above can just leave entries out, so equal sizes mean equal lists. The pinned
    // items' observation loop reads this setting through here, and writing it on each run could
    // wake that loop again.
    if (kept.size() != stored.size())
        preferences_->appWidgetDisplays.set(std::move(kept));
}

} // namespace palvo
