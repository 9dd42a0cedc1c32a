#pragma once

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

private:
    DockTileFeed();

    Published<DockTileSnapshot> snapshot_;
    CancellableSet cancellables_;
};

} // namespace palvo
