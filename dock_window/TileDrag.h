#pragma once

#include "dock_model/Tile.h"
#include "dock_window/DropTracking.h"
#include "dock_window/TileContainerLayout.h"
#include "foundation/Geometry.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace palvo {

class TileStore;

// ---- A tile drag within the dock ----
//
// The user drags a tile of the dock to reorder its section, to move it into the other
// section, to pin a running application, to group applications into an application
// folder, or to put it on the Trash. The drag lives in a `TileDragState`; the tile store
// is changed once, on release, by the store calls of one `TileDragCommit`. There is no
// cancel: a release anywhere ends the drag, and dragging a tile off the dock removes
// nothing. Everything here is a plain function of its inputs (the logs aside).

// What a drag reads of the dock at each pointer event.
struct TileDragWorld {
    QList<Tile> tiles;         // the tile store's list (unique ids)
    QList<Tile> pinnedTiles;   // the store's pinned section (an application may stand twice)
    QList<Tile> trailingTiles; // the store's trailing section
    // The shown tiles' frames, in the coordinates of the pointer (window coordinates).
    DropTrackingFrames frames;
    bool editModeActive = false;
    // The tile's item in pinned (trailing) form, also converted from the other section.
    std::function<std::optional<PinnedTileItem>(const Tile&)> pinnedItemForTile;
    std::function<std::optional<TrailingTileItem>(const Tile&)> trailingItemForTile;

    // Builds the lookups below; call once the fields above are set.
    void prepare();

    const Tile* tile(const QString& id) const;
    // The frame of the first shown tile of that id.
    std::optional<Rect> frame(const QString& id) const;
    bool isPinned(const QString& id) const;
    bool isTrailing(const QString& id) const;
    // A section's tiles as shown: in store order, each id once.
    const QList<Tile>& pinnedSection() const { return pinnedSection_; }
    const QList<Tile>& trailingSection() const { return trailingSection_; }
    // The conversions above, asked once per tile.
    bool hasPinnedItem(const Tile& tile) const;
    bool hasTrailingItem(const Tile& tile) const;

private:
    QHash<QString, qsizetype> tileIndex_;
    QHash<QString, Rect> frameByID_;
    QSet<QString> pinnedIDs_;
    QSet<QString> trailingIDs_;
    QList<Tile> pinnedSection_;
    QList<Tile> trailingSection_;
    mutable QHash<QString, bool> hasPinnedItem_;
    mutable QHash<QString, bool> hasTrailingItem_;
};

// The drag's own state: all empty while no tile is dragged.
struct TileDragState {
    std::optional<QString> draggedTileID;
    double draggedTileOffset = 0; // the translation along the dock
    std::optional<Rect> draggedTileInitialFrame;
    std::optional<int> pinnedDestinationIndex;
    std::optional<int> trailingDestinationIndex;
    std::optional<QString> appFolderTargetTileID;
    std::optional<QString> trashTargetTileID;
    QStringList additionalTileIDs; // picked up with the Space key, in pickup order
    std::optional<QString> pickupCandidateTileID;

    bool isActive() const { return draggedTileID.has_value(); }
    bool operator==(const TileDragState&) const = default;
};

// One pointer event of the drag gesture: the translation since the press and the
// pointer, in the frames' coordinates.
struct TileDragEvent {
    Size translation;
    Point location;
};

// "app(com.example.A)", "folder(Projects)", "trash"...: a tile in the drag's logs.
QString tileLogDescription(const Tile& tile);

// ---- The lists a drag works with ----

// The dragged tile followed by the picked-up tiles, each id once.
QStringList draggedTileIDs(const TileDragState& state);
// The application of a tile of the store's list, when it has an identifier.
std::optional<QString> bundleIdentifierOfTile(const TileDragWorld& world, const QString& tileID);
// The applications of the dragged tiles, each once, in order.
QStringList draggedBundleIdentifiers(const TileDragState& state, const TileDragWorld& world);
// The dragged tile's application identifier (an empty one as it is); none for any other tile.
std::optional<QString> draggedAppBundleIdentifier(const TileDragState& state, const TileDragWorld& world);
bool canPlaceInPinned(const Tile& tile, const TileDragWorld& world);
bool canPlaceInTrailing(const Tile& tile, const TileDragWorld& world);

// The sections as the drag shows them: without the picked-up tiles, the dragged tile at
// its destination when the section has one (and takes the tile).
QList<Tile> pinnedRunWithPreview(const TileDragState& state, const TileDragWorld& world);
QList<Tile> trailingRunWithPreview(const TileDragState& state, const TileDragWorld& world);
// The same as the arrangement the shown list follows.
DockTileDragArrangement tileDragArrangement(const TileDragState& state, const TileDragWorld& world);

// ---- Hit tests ----

// The application tile under the point (its middle 64 %) that Space would pick up: not
// dragged yet, of an application not in the drag yet. None unless an application is dragged.
std::optional<QString> pickupCandidateTileID(const TileDragState& state, const TileDragWorld& world, Point point);
// The application or application folder of the pinned run that the dragged applications
// would be grouped into: the point in its middle 64 %, none of the dragged applications
// already there.
std::optional<QString> appFolderTargetTileID(const TileDragState& state, const TileDragWorld& world,
    const QSet<QString>& draggedIDs, const QStringList& bundleIdentifiers, Point point);
// The Trash tile of the trailing section under the point (its whole frame), never the
// dragged tile itself.
std::optional<QString> trashTargetTileID(const TileDragWorld& world, const QString& sourceTileID, Point point);

// ---- Events ----

// A changed event of the gesture of `tile`. Starts the drag when none is active and the
// tile may be dragged; then follows the pointer: the app-folder target, else the Trash
// target, else (a single tile) the destination in the region under the pointer. Returns
// true when this event started the drag.
bool tileDragChanged(TileDragState& state, const Tile& tile, bool draggable, const TileDragEvent& event,
    const TileDragWorld& world);

// One call of the tile store.
struct TileDragStoreCall {
    enum class Kind { removePinnedItem, removeTrailingItem, insertPinnedItem, insertTrailingItem, setPinnedTileOrder,
        setTrailingTileOrder, pinAppAtIndex, groupApps };
    Kind kind = Kind::setPinnedTileOrder;
    QString tileID;           // removals and the group's target
    QStringList ids;          // orders, and the grouped applications
    QString bundleIdentifier; // pinning
    int index = 0;            // insertions and pinning
    std::optional<PinnedTileItem> pinnedItem;
    std::optional<TrailingTileItem> trailingItem;

    // "removePinnedItem(pinned:x)", "insertTrailingItem(custom:w, 0)", "setPinnedTileOrder(a, b)"...
    QString description() const;
    bool operator==(const TileDragStoreCall&) const = default;
};

enum class TileDragCommitCase { none, trash, group, collectedApps, pinnedToTrailing, pinnedReorder, trailingToPinned,
    trailingReorder, pinApplication, noMutation };

// What a release does: its case and the store calls, in order.
struct TileDragCommit {
    TileDragCommitCase commitCase = TileDragCommitCase::none;
    std::vector<TileDragStoreCall> calls;
};

// The ended event: follows the pointer once more, then decides what the release does.
// A release by another gesture than the drag's (or with no drag) commits nothing. The
// state is left for the caller to clear (`clearTileDrag`).
TileDragCommit endTileDrag(TileDragState& state, const Tile& tile, bool draggable, const TileDragEvent& event,
    const TileDragWorld& world);

// Back to no drag (logs what it clears).
void clearTileDrag(TileDragState& state);
// Clears both targets and both destinations.
void clearDropTargets(TileDragState& state);

// Space during a drag: picks the candidate up when an application is dragged and the
// candidate is an application not in the drag yet. True when a tile was picked up.
bool pickUpCandidateTile(TileDragState& state, const TileDragWorld& world);

// Makes the calls on the store, in order.
void applyTileDragCommit(const TileDragCommit& commit, TileStore& store);

// ---- The floating tile ----

// One icon stacked under the floating dragged tile.
struct StackedPickupIcon {
    QString bundleIdentifier;
    double rotationDegrees = 0;
    Point offset;
    bool operator==(const StackedPickupIcon&) const = default;
};
// The picked-up applications' icons under the dragged tile: the dragged applications
// but the first, at most the last three; the lowest first.
std::vector<StackedPickupIcon> stackedPickupIcons(const QStringList& draggedBundleIdentifiers);

// The floating tile's frame: the size of the dragged tile at the base tile size, centred
// on the middle of the frame it started from, moved along the dock by the offset.
Rect floatingTileFrame(const TileDragState& state, Size tileSize, ResolvedDockWindowPosition edge);

} // namespace palvo
