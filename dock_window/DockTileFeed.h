#pragma once

#include "dock_model/Tile.h"
#include "dock_window/TileContainerLayout.h"
#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

namespace palvo {

// The dock's tiles as the dock window and its tile container lay them out: the tile
// store's list turned into layout tiles once per change, so the window's frame and the
// container read the same snapshot. Main thread only.
class DockTileFeed final {
    PALVO_SHARED_INSTANCE(DockTileFeed)

public:
    ~DockTileFeed();

    const Published<DockTileSnapshot>& snapshot() const { return snapshot_; }
    // Publishes a new snapshot when it differs from the current one.
    void setSnapshot(DockTileSnapshot snapshot);

    // From now on publishes the tile store's list (creating the store), at once and
    // after every rebuild.
    void followTileStore();

    // One tile as the layout reads it: its kind, its span (a widget's resolved span, a
    // smart stack's span, the span of the widget an application shows), the bundle
    // identifier of an application or a minimized window, an application folder's
    // identifier, and its index in the list.
    static DockLayoutTile layoutTile(const Tile& tile, int index);
    static DockTileSnapshot snapshot(const QList<Tile>& tiles, const QList<Tile>& pinnedTiles, const QList<Tile>& trailingTiles);

private:
    DockTileFeed();

    Published<DockTileSnapshot> snapshot_;
    CancellableSet cancellables_;
};

} // namespace palvo
