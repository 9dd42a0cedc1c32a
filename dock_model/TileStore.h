#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/WidgetPlacement.h"
#include "foundation/Cancellable.h"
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

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace palvo {

class MediaPlaybackService;
class PalvoPreferences;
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
class TileStore {
    PALVO_SHARED_INSTANCE(TileStore)

public:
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
    // rebuilds. Bringing the system Dock's items into the stored lists (`importing`) is
    // not done here yet: the flag is accepted and has no effect.
    void loadSystemDockTiles(bool importing);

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
