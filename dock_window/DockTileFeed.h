#pragma once

#include "dock_model/Tile.h"
#include "dock_window/TileContainerLayout.h"
#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace palvo {

// What the dock shows, in display order: the tiles themselves and the same list as the
// layout reads it, one layout tile per shown tile (its `sourceIndex` is the tile's index
// in `tiles`).
struct DockShownTiles {
    QList<Tile> tiles;
    std::vector<DockLayoutTile> layout;

    // The tile a layout tile of this list stands for; null when it is not of this list.
    const Tile* tile(const DockLayoutTile& layoutTile) const;

    bool operator==(const DockShownTiles&) const = default;
};

// The one source of what the dock shows. From the tile store's list it makes the visible
// list (the Finder, the pinned run, the running tiles, the trailing run), passes it
// through the active theme's layout insertions and publishes the tiles with their layout
// snapshot, so the window's frame, the tile container and every tile view read the same
// list. It shows it again when the store's list or the active theme changes. Main thread
// only.
class DockTileFeed final {
    PALVO_SHARED_INSTANCE(DockTileFeed)

public:
    ~DockTileFeed();

    const Published<DockShownTiles>& shown() const { return shown_; }
    // The tile store's list and sections the shown list was made from.
    const QList<Tile>& storeTiles() const { return storeTiles_; }
    const QList<Tile>& pinnedTiles() const { return pinnedTiles_; }
    const QList<Tile>& trailingTiles() const { return trailingTiles_; }

    // Shows a tile store's list: all its tiles in order and those of its pinned and
    // trailing sections. Publishes only when what is shown changed.
    void setStoreTiles(QList<Tile> tiles, QList<Tile> pinnedTiles, QList<Tile> trailingTiles);

    // A tile shown where something dragged over the dock would land: at `index` among
    // the section's store tiles (clamped). None removes it.
    struct DropPlaceholder {
        DockDropSection section = DockDropSection::pinned;
        int index = 0;
        Tile tile;
        bool operator==(const DropPlaceholder&) const = default;
    };
    void setDropPlaceholder(std::optional<DropPlaceholder> placeholder);
    const std::optional<DropPlaceholder>& dropPlaceholder() const { return placeholder_; }

    // A tile drag within the dock: the shown list moves the dragged tile to its
    // destination and leaves the picked-up tiles out of the sections. None ends it.
    void setTileDragArrangement(std::optional<DockTileDragArrangement> arrangement);
    const std::optional<DockTileDragArrangement>& tileDragArrangement() const { return tileDrag_; }

    // Shows the tile store's list at once, when the feed follows the store.
    void showTileStoreNow();

    // From now on shows the tile store's list (creating the store): at once, and after
    // every rebuild of the store on the next turn of the main queue.
    void followTileStore();

    // One tile as the layout reads it: its kind, its span (a widget's resolved span, a
    // smart stack's span, the span of the widget an application shows), an application
    // folder's identifier, and its index in the list.
    static DockLayoutTile layoutTile(const Tile& tile, int index);
    static DockTileSnapshot snapshot(const QList<Tile>& tiles, const QList<Tile>& pinnedTiles, const QList<Tile>& trailingTiles);

private:
    DockTileFeed();

    void show();
    void readTileStore();

    QList<Tile> storeTiles_;
    QList<Tile> pinnedTiles_;
    QList<Tile> trailingTiles_;
    std::optional<DropPlaceholder> placeholder_;
    std::optional<DockTileDragArrangement> tileDrag_;
    Published<DockShownTiles> shown_;
    bool followsTileStore_ = false;
    CoalescedMainCall storeRead_ { [this] { readTileStore(); } };
    // Shows again when what the last showing read of the theme changes.
    Cancellable themeObservation_;
    CancellableSet cancellables_;
};

} // namespace palvo
