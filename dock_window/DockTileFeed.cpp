#include "dock_window/DockTileFeed.h"

#include "dock_model/TileStore.h"

namespace palvo {

DockTileFeed::DockTileFeed() = default;

DockTileFeed::~DockTileFeed() = default;

void DockTileFeed::setSnapshot(DockTileSnapshot snapshot)
{
    snapshot_.setIfChanged(std::move(snapshot));
}

void DockTileFeed::followTileStore()
{
    cancellables_.clear();
    TileStore& store = TileStore::shared();
    // Told before each assignment: the new list comes as the value; the store has
    // already refreshed its sections by then.
    store.tiles().sink([this, &store](const QList<Tile>& tiles) {
        setSnapshot(snapshot(tiles, store.pinnedTiles(), store.trailingTiles()));
    }).storeIn(cancellables_);
}

DockLayoutTile DockTileFeed::layoutTile(const Tile& tile, int index)
{
    DockLayoutTile result;
    result.id = tile.id;
    result.kind = static_cast<DockTileKind>(tile.content.kindCase());
    result.sourceIndex = index;
    if (const AppTile* app = tile.content.app()) {
        result.bundleIdentifier = app->bundleIdentifier;
        if (app->displayedWidget)
            result.span = app->displayedWidget->resolvedSpan();
    } else if (const AppWindow* window = tile.content.minimizedWindow()) {
        result.bundleIdentifier = window->bundleIdentifier;
    } else if (const AppFolderTile* folder = tile.content.appFolder()) {
        result.appFolderIdentifier = folder->identifier;
    } else if (const WidgetTile* widget = tile.content.widget()) {
        result.span = widget->resolvedSpan();
    } else if (const SmartStackTile* stack = tile.content.smartStack()) {
        result.span = stack->span;
    }
    return result;
}

DockTileSnapshot DockTileFeed::snapshot(const QList<Tile>& tiles, const QList<Tile>& pinnedTiles, const QList<Tile>& trailingTiles)
{
    DockTileSnapshot result;
    result.tiles.reserve(tiles.size());
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
        result.tiles.push_back(layoutTile(tiles[i], i));
    for (const Tile& tile : pinnedTiles)
        result.pinnedIDs.insert(tile.id);
    for (const Tile& tile : trailingTiles)
        result.trailingIDs.insert(tile.id);
    return result;
}

} // namespace palvo
