#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/WidgetPlacement.h"
#include "foundation/Cancellable.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"
#include "workspace/RunningApp.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace palvo {

class MediaPlaybackService;
class PalvoPreferences;
struct ThemeLayoutInsertion;
class UserDefaults;
class WorkspaceService;

// The one owner of the dock's ordered tile list. It turns the pinned and trailing items
// of the settings store into tiles, joins them with the running applications and the
// minimized windows of the workspace service, and publishes the result as `tiles`.
//
// Every trigger rebuilds the whole list at once, synchronously, with nothing debounced:
// its creation, the system Dock's change notification, each value the workspace service
// publishes for the running applications or the minimized windows, each value of the
// now-playing states, each run of its six observation loops over the settings, and each
// operation that changes the stored items. Main thread only.
//
// The dock window reads `TileStore::shared().tiles().get()` and subscribes to
// `tiles().publisher()` (subscribers are told before each assignment, equal or not).
//
// Editing: the dock editor, the menus and drag and drop change the stored items only
// through the operations below. Each reads the section's stored list, changes a copy,
// assigns it back (the settings store persists it and copies it into the active
// profile), makes that section's tiles again and rebuilds, in this order; one that finds
// nothing to change writes nothing. A stored item is named by its tile's id ("pinned:"
// or "trailing:" and the item's id); when several items share an id, lookups find the
// first. Stored items that cannot be shown stay stored.
class TileStore {
    PALVO_SHARED_INSTANCE(TileStore)

public:
    // A stored item together with the section it is stored in; made on demand.
    class ItemScope {
    public:
        ItemScope(PinnedTileItem item) : value_(std::move(item)) {}
        ItemScope(TrailingTileItem item) : value_(std::move(item)) {}
        // The item, or null when it is stored in the other section.
        const PinnedTileItem* pinned() const { return std::get_if<PinnedTileItem>(&value_); }
        const TrailingTileItem* trailing() const { return std::get_if<TrailingTileItem>(&value_); }
        bool operator==(const ItemScope&) const = default;

    private:
        std::variant<PinnedTileItem, TrailingTileItem> value_;
    };

    // A folder of the system Dock's folder side: its tile id and its folder.
    struct SystemFolder {
        QString tileID;
        FolderTile folder;
        bool operator==(const SystemFolder&) const = default;
    };

    ~TileStore();

    // ---- What the store keeps ----

    // The dock's ordered tile list; every tile id in it is unique.
    const Published<QList<Tile>>& tiles() const { return tiles_; }
    // One tile per stored pinned item that yields one, in item order.
    const QList<Tile>& pinnedTiles() const { return pinnedTiles_; }
    // One tile per stored trailing item that yields one, and the Trash when none is stored.
    const QList<Tile>& trailingTiles() const { return trailingTiles_; }
    // The system Dock's items: its application tiles by bundle identifier, and the tiles
    // of its folder side in entry order and by tile id (the first of an id wins).
    const QHash<QString, Tile>& dockPinnedTilesByBundleIdentifier() const { return dockPinnedTilesByBundleIdentifier_; }
    const QList<Tile>& systemOtherTiles() const { return systemOtherTiles_; }
    const QHash<QString, Tile>& systemOtherTilesByID() const { return systemOtherTilesByID_; }
    // The running section in displayed order, as the last rebuild left it.
    const QList<RunningApp>& displayedRunning() const { return displayedRunning_; }

    // The application folders shown expanded inline. Persisted (only when it changes).
    const std::set<QString>& expandedInlineAppFolderIDs() const { return expandedInlineAppFolderIDs_; }
    void setExpandedInlineAppFolderIDs(std::set<QString> identifiers);

    // Rebuilds run since creation (diagnostics and tests).
    int rebuildCount() const { return rebuildCount_; }

    // ---- Pinned applications ----

    // A pinned `app` item has the identifier, or a pinned application folder lists it.
    bool isAppPinned(const QString& bundleIdentifier) const;
    // A pinned application folder lists the (non-empty) identifier.
    bool isAppInPinnedFolder(const QString& bundleIdentifier) const;
    // Appends an "app:" item, or removes every `app` item of the identifier; folders are
    // not consulted. False, with nothing stored, when nothing changes (also for an empty
    // identifier and for the Finder).
    bool setAppPinned(const QString& bundleIdentifier, bool pinned);

    // ---- Refreshing and rebuilding ----

    void refreshPinnedTiles();
    // With the default Trash item appended in memory when no Trash item is stored.
    void refreshTrailingTiles();
    // Drops, and stores, the widget displays of applications inside pinned folders.
    void pruneFolderAppWidgetDisplays();
    // Assembles `tiles` from the prepared lists and the live state; writes only
    // `displayedRunning` and `tiles`.
    void rebuildTiles();
    // Reads the system Dock's items again into the mirror, refreshes both sections and
    // rebuilds ("Sync Dock" and the system Dock's change notification, `importing`
    // false). With `importing`, also brings its items into empty stored lists. True when
    // the system Dock's values could be read.
    bool loadSystemDockTiles(bool importing);

    // ---- Tiles from stored items ----

    std::optional<Tile> tileForPinnedItem(const PinnedTileItem& item) const;
    std::optional<Tile> tileForTrailingItem(const TrailingTileItem& item) const;
    // "pinned:com.apple.finder", named after the installed Finder, else "Finder".
    static Tile finderTile();
    // The installed application's tile payload; none when the identifier is empty or no
    // application has it.
    static std::optional<AppTile> appTileForBundleIdentifier(const QString& bundleIdentifier);
    // The system Dock's application tile renamed to the pinned item's tile; none for any
    // other content.
    static std::optional<Tile> appTileFromSystemDockTile(const Tile& systemTile, const PinnedTileItem& item);
    // The system Dock folder a trailing folder item refers to through `sourceTileID`.
    std::optional<FolderTile> sourceFolderTile(const TrailingTileItem& item) const;
    // The available widgets without those of the hidden owners, order kept.
    QList<WidgetTile> smartStackWidgets(const QStringList& hiddenOwnerBundleIdentifiers) const;
    // Every widget a smart stack can hold: the smart-stack entries of the catalogue, then
    // one now-playing widget per player with content, by display name.
    QList<WidgetTile> availableWidgetTiles() const;
    // The first stored widget display of the application.
    std::optional<AppWidgetDisplay> appWidgetDisplay(const QString& bundleIdentifier) const;

    // ---- Sections of the rebuild ----

    // The running section's new order from the candidates (no Finder, pinned or hidden
    // applications, in the workspace's order) and the pinned applications: shown ones
    // keep their places, new ones join at the end, and the last one shown stays after
    // it quits until an application launched later is shown.
    QList<RunningApp> orderedDisplayedRunning(const QList<RunningApp>& running, const QSet<QString>& pinned) const;
    // Each tile followed by its added tiles: an application's placed widgets, an
    // application folder's inline or running members.
    QList<Tile> expandSectionTiles(const QList<Tile>& tiles) const;
    QList<Tile> widgetPlacementTiles(const QString& bundleIdentifier) const;
    QList<Tile> tilesAfterAppFolder(const AppFolderTile& folder) const;
    // `trailingTiles` with the minimized windows right before the first Trash (or last).
    QList<Tile> trailingTilesWithMinimizedWindows(const QList<Tile>& minimizedWindowTiles) const;
    // Always, except a now-playing display while its player has no content.
    bool isAppWidgetDisplayShown(const AppWidgetDisplay& display) const;
    // Every non-empty application bundle identifier of the tiles and of their folders.
    static QSet<QString> bundleIdentifiersOfTiles(const QList<Tile>& tiles);

    // ---- The one-time import of the system Dock's items ----

    // Once per user account, at launch: with nothing stored in either section, the
    // system Dock's applications and spacers become the pinned items, and its folders
    // followed by the Trash the trailing items. Marked done once the system Dock or the
    // desktop's favourites could be read (or something was stored already); an unreadable
    // system Dock is tried again at the next launch.
    void importSystemDockPreferencesIfNeeded();
    // Where no system Dock can be read, the desktop's own favourites (FavoriteApplications)
    // are imported in its place: the applications in their order as the pinned items, the
    // folders in their order followed by the Trash as the trailing items. False when the
    // desktop keeps no favourites.
    bool importDesktopFavorites();
    // The pinned items made from the system Dock's application side, stored only when no
    // pinned item is stored.
    void importSystemDockPinnedItems(const QList<Tile>& systemDockAppTiles);
    // The trailing items made from the system Dock's folders, then the Trash; stored only
    // when no trailing item is stored.
    void refreshTrailingPreferencesIfNeeded();
    // An application tile with a bundle identifier gives its "app:" item, a spacer a
    // spacer item with the tile's id; other tiles none.
    static std::optional<PinnedTileItem> pinnedItemFromTile(const Tile& tile);

    // ---- Order and insertion (positions are clamped to 0 ... count) ----

    // The complete pinned section in a new order, as tile ids. Rejected (false, nothing
    // changes) unless the ids are exactly the pinned tiles' ids in some order. Stored
    // items without a tile (a hidden or missing application) stay, each right after the
    // stored item it followed; an id given n times takes the n-th item of that id.
    bool setPinnedTileOrder(const QStringList& ids);
    // The complete trailing section in a new order. Rejected (false) when the count
    // differs from the trailing tiles or the order would leave a stored item out.
    bool setTrailingTileOrder(const QStringList& ids);
    // Shows the application again if hidden, takes it out of the first pinned folder
    // holding it, pins it unless pinned, and moves its pinned tile to `index`. True when
    // the tile was moved there.
    bool pinAppAtIndex(const QString& bundleIdentifier, qsizetype index);
    // Inserts the item unchanged (even one whose id is in use).
    void insertPinnedItem(const PinnedTileItem& item, qsizetype index);
    void insertTrailingItem(const TrailingTileItem& item, qsizetype index);
    // One diagnostic line: the label, ": " and the stored trailing items' texts as a
    // list of quoted strings, e.g. [Palvo] After x: ["folder(system:42)", "trash"]
    void logTrailingItems(const QString& label) const;
    static QString trailingItemDescription(const TrailingTileItem& item);
    static qsizetype clampedPosition(qsizetype index, qsizetype count) { return std::clamp<qsizetype>(index, 0, count); }

    // ---- Application folders (named by the folder's tile id) ----

    // Applications dropped onto a pinned application or folder. Onto a folder: it gains
    // those it does not hold. Onto an application: a new folder of it and the dropped
    // ones takes its place, named at once and perhaps renamed by a later suggestion. The
    // dropped applications leave their old places. The Finder, empty identifiers and
    // repeats are ignored. True when a folder was made or extended.
    bool groupApps(const QStringList& bundleIdentifiers, const QString& tileID);
    // A folder left with one application becomes that application's item; with none it goes.
    void removeAppFromFolder(const QString& folderTileID, const QString& bundleIdentifier);
    // The folder's place gets its applications' items, in folder order.
    void ungroupAppFolder(const QString& tileID);
    void moveAppInFolder(const QString& folderTileID, const QString& bundleIdentifier, qsizetype index);
    // Asks for a new name in a modal alert ("Rename" / "Cancel").
    void renameAppFolder(const QString& tileID);
    // Whitespace runs become one space, the ends are trimmed, nothing left gives "Folder".
    void setAppFolderName(const QString& tileID, const QString& name);
    // Leaving `inline` collapses the folder's inline expansion.
    void setAppFolderContentViewMode(const QString& tileID, FolderTileContentViewMode mode);
    FolderTileContentViewMode appFolderContentViewMode(const QString& tileID) const;
    void setAppFolderDisplayMode(const QString& tileID, AppFolderTileDisplayMode mode);
    AppFolderTileDisplayMode appFolderDisplayMode(const QString& tileID) const;
    // Expands or collapses the folder (its item's id) inline; the stored items stay.
    void toggleInlineAppFolder(const QString& folderIdentifier);
    // Applies a suggested name to the new folder `folderID` while it is still an
    // application folder named `firstName`; a name the user gave meanwhile stays.
    void applySuggestedFolderName(const QString& folderID, const QString& firstName, const std::optional<QString>& suggestedName);

    static QStringList cleanedFolderBundleIdentifiers(const QStringList& bundleIdentifiers);
    static QString normalizedFolderName(const QString& name);
    // The stored pinned items without the applications of `bundleIdentifiers` (and
    // without the item of `tileID`): folders shrink, turn into their last application's
    // item, or go. Folders that shrink are collapsed.
    std::vector<PinnedTileItem> pinnedItemsRemovingApps(const QSet<QString>& bundleIdentifiers, const std::optional<QString>& tileID);
    std::optional<PinnedTileItem> pinnedItemRemovingApps(const PinnedTileItem& item, const QSet<QString>& bundleIdentifiers,
        const std::optional<QString>& tileID);
    // How many stored pinned items before `position` the removal above keeps.
    qsizetype remainingPinnedItemCount(qsizetype position, const QSet<QString>& bundleIdentifiers) const;

    // ---- Widgets on application tiles and in smart stacks ----

    // The catalogue's default span of the kind for that owner; three when it has none.
    static TileSpan defaultWidgetSpan(const WidgetKind& kind, const QString& ownerBundleIdentifier);
    // The widgets the application's tile may show: its catalogue entries, then its
    // now-playing widget while it is a player (or shows it). None inside a folder.
    QList<WidgetTile> appWidgetOptions(const QString& bundleIdentifier) const;
    void setAppWidgetDisplay(const QString& bundleIdentifier, const WidgetKind& kind);
    // The span resolved against the kind's supported spans.
    void setAppWidgetSpan(const QString& bundleIdentifier, TileSpan span);
    void removeAppWidgetDisplay(const QString& bundleIdentifier);
    void removeWidgetPlacement(const WidgetKind& kind, const QString& ownerBundleIdentifier);
    // The smart stack's menu entries: shown owners' widgets first, then hidden ones.
    QList<WidgetTile> smartStackWidgetCandidates(const QString& tileID) const;
    bool isWidgetOwnerShownInSmartStack(const QString& tileID, const QString& ownerBundleIdentifier) const;
    // Stores the hidden owners sorted; stores and rebuilds even when nothing changed.
    void setSmartStackWidgetShown(const QString& tileID, const QString& ownerBundleIdentifier, bool shown);
    // Not checked against the kind's supported spans.
    void setPinnedWidgetSpan(const QString& tileID, TileSpan span);
    void setTrailingWidgetSpan(const QString& tileID, TileSpan span);

    // ---- Item lookup, conversion between sections and removal ----

    std::optional<PinnedTileItem> pinnedItemForTileID(const QString& tileID) const;
    std::optional<TrailingTileItem> trailingItemForTileID(const QString& tileID) const;
    std::optional<ItemScope> itemScopeForTileID(const QString& tileID) const;
    // The tile's item in pinned (trailing) form, converted from the other section when
    // its kind exists in both (widget, smart stack, spacers, divider); the id is kept.
    std::optional<PinnedTileItem> pinnedItemForTile(const Tile& tile) const;
    std::optional<TrailingTileItem> trailingItemForTile(const Tile& tile) const;
    // Removes every stored item of the tile id.
    void removePinnedItem(const QString& tileID);
    void removeTrailingItem(const QString& tileID);

    // ---- The active theme's tiles ----

    // The list with the active theme's insertions in place; never stored.
    QList<Tile> applyThemeInsertions(const QList<Tile>& tiles) const;
    static std::optional<TileContent> tileContentForThemeInsertion(const ThemeLayoutInsertion& insertion);
    // The first tile with that id, else the first application tile of that bundle identifier.
    static std::optional<qsizetype> indexOfTile(const QList<Tile>& tiles, const QString& key);

    // ---- Folder tile settings (named by tile id and folder URL) ----

    // The first matching trailing folder item's mode, else its system Dock folder's,
    // else the default (contents, grid, date added).
    FolderTileDisplayMode folderDisplayMode(const QString& tileID, const QUrl& url) const;
    FolderTileContentViewMode folderContentViewMode(const QString& tileID, const QUrl& url) const;
    FolderTileSortMode folderSortMode(const QString& tileID, const QUrl& url) const;
    // A system Dock folder without an item of its own gets one, before the Trash.
    void setFolderDisplayMode(const QString& tileID, const QUrl& url, FolderTileDisplayMode mode);
    void setFolderContentViewMode(const QString& tileID, const QUrl& url, FolderTileContentViewMode mode);
    void setFolderSortMode(const QString& tileID, const QUrl& url, FolderTileSortMode mode);
    bool trailingItemMatchesFolder(const TrailingTileItem& item, const QString& tileID, const QUrl& standardizedURL) const;
    std::optional<SystemFolder> systemFolderTileForURL(const QUrl& standardizedURL) const;
    // The URL with the dot and dot-dot components of a file URL's path resolved.
    static QUrl standardizedFileURL(const QUrl& url);

    // The tile store's log (category "TileStore").
    static const Logger& log();

    // ---- The system Dock's items ----

    // The tile of one "persistent-apps" or "persistent-others" entry at `position`.
    static std::optional<Tile> systemDockTile(const PlistValue& entry, const QString& listKey, int position);
    // The tile id of an entry: its "GUID" in decimal, else the fallback made of the list
    // key, the position and the entry's type, bundle identifier, URL and label.
    static QString systemDockEntryID(const PlistValue& entry, const QString& listKey, int position);

    static constexpr const char* kExpandedInlineAppFolderIDsKey = "palvo.tileStore.expandedInlineAppFolderIDs";
    static constexpr const char* kHasImportedSystemDockPreferencesKey = "palvo.tileStore.hasImportedSystemDockPreferences";
    static constexpr const char* kSystemDockChangedNotification = "com.apple.dock.prefchanged";
    static constexpr const char* kFinderBundleIdentifier = "com.apple.finder";

private:
    TileStore();

    // What a rebuild reads once and every section uses. The placements and the grouped
    // setting are read when a section first needs them, so that a rebuild tracks them
    // only then.
    struct RebuildContext {
        const PalvoPreferences* preferences = nullptr;
        QString ownBundleIdentifier;
        QSet<QString> hidden;
        const QHash<QString, RunningApp>* runningByBundleID = nullptr;

        // The program itself or a hidden application.
        bool isAppHidden(const QString& bundleIdentifier) const { return bundleIdentifier == ownBundleIdentifier || hidden.contains(bundleIdentifier); }
        const std::vector<WidgetPlacement>& placements() const;
        bool showsGroupedOpenedApps() const;

    private:
        mutable const std::vector<WidgetPlacement>* placements_ = nullptr;
        mutable std::optional<bool> showsGroupedOpenedApps_;
    };
    RebuildContext makeRebuildContext() const;
    static QList<RunningApp> orderRunning(const QList<RunningApp>& previous, const QList<RunningApp>& running, const QSet<QString>& pinned,
        const QSet<QString>& hidden);
    void showAppWidgetDisplays(QList<Tile>& list) const;
    static void keepFirstOfEachID(QList<Tile>& list);
    void appendSectionTiles(QList<Tile>& out, const QList<Tile>& section, const RebuildContext& context) const;
    void appendWidgetPlacementTiles(QList<Tile>& out, const QString& bundleIdentifier, const RebuildContext& context) const;
    void appendTilesAfterAppFolder(QList<Tile>& out, const AppFolderTile& folder, const RebuildContext& context) const;
    std::optional<Tile> tileForWidgetItem(const QString& tileID, const std::optional<WidgetKind>& kind,
        const std::optional<QString>& owner, const std::optional<TileSpan>& span) const;
    Tile smartStackTile(const QString& tileID, const QString& itemID, const QStringList& hiddenOwners) const;
    void startObserving();
    // The editing protocol's last steps: assign the list, make the section's tiles again, rebuild.
    void storePinnedItems(std::vector<PinnedTileItem> items);
    void storeTrailingItems(std::vector<TrailingTileItem> items);
    // The position of the first stored item of the tile id.
    std::optional<std::size_t> pinnedItemIndex(const QString& tileID) const;
    std::optional<std::size_t> trailingItemIndex(const QString& tileID) const;
    // The first stored pinned item of the tile id when it is an application folder.
    std::optional<std::size_t> appFolderIndex(const QString& tileID) const;
    void removeFromExpandedInlineAppFolders(const QString& folderIdentifier);
    void requestSuggestedFolderName(const QString& folderID, const QString& firstName, const QList<AppTile>& apps);
    template <class Mode>
    struct FolderModeField;
    template <class Mode>
    Mode folderMode(const QString& tileID, const QUrl& url, const FolderModeField<Mode>& field) const;
    template <class Mode>
    void setFolderMode(const QString& tileID, const QUrl& url, Mode mode, const FolderModeField<Mode>& field);

    Published<QList<Tile>> tiles_;
    QList<Tile> pinnedTiles_;
    QList<Tile> systemOtherTiles_;
    QHash<QString, Tile> systemOtherTilesByID_;
    QList<Tile> trailingTiles_;
    QHash<QString, Tile> dockPinnedTilesByBundleIdentifier_;
    std::set<QString> expandedInlineAppFolderIDs_;
    QList<RunningApp> displayedRunning_;
    Cancellable notificationObserver_;
    PalvoPreferences* preferences_ = nullptr;
    MediaPlaybackService* mediaPlayback_ = nullptr;
    WorkspaceService* workspace_ = nullptr;
    UserDefaults* defaults_ = nullptr;
    int rebuildCount_ = 0;
    // Handlers hold the store weakly through this token; declared last so that they are
    // ended first.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CancellableSet cancellables_;
};

} // namespace palvo
