#include "dock_window/DockTileFeed.h"

#include "dock_model/TileStore.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"

namespace palvo {

const Tile* DockShownTiles::tile(const DockLayoutTile& layoutTile) const
{
    const int index = layoutTile.sourceIndex;
    if (index < 0 || index >= static_cast<int>(tiles.size()) || tiles[index].id != layoutTile.id)
        return nullptr;
    return &tiles[index];
}

DockTileFeed::DockTileFeed() = default;

DockTileFeed::~DockTileFeed() = default;

void DockTileFeed::setStoreTiles(QList<Tile> tiles, QList<Tile> pinnedTiles, QList<Tile> trailingTiles)
{
    storeTiles_ = std::move(tiles);
    pinnedTiles_ = std::move(pinnedTiles);
    trailingTiles_ = std::move(trailingTiles);
    // Shows at once, tracking what the theme's layout step reads, and again after each
    // change of it.
    themeObservation_ = ObservationBridge::observe([this] { show(); });
}

void DockTileFeed::show()
{
    const DockTileSnapshot store = snapshot(storeTiles_, pinnedTiles_, trailingTiles_);
    // The placeholder stands one past the store's tiles.
    std::optional<DockDropPlaceholder> placeholder;
    if (placeholder_)
        placeholder = DockDropPlaceholder { placeholder_->section, placeholder_->index,
            layoutTile(placeholder_->tile, static_cast<int>(storeTiles_.size())) };
    QList<Tile> visible;
    for (const DockLayoutTile& tile : visibleTiles(store, placeholder, tileDrag_))
        visible.append(tile.sourceIndex < storeTiles_.size() ? storeTiles_[tile.sourceIndex] : placeholder_->tile);

    DockShownTiles next;
    next.tiles = visible.isEmpty() ? visible : TileStore::shared().applyThemeInsertions(visible);
    next.layout.reserve(next.tiles.size());
    for (int i = 0; i < static_cast<int>(next.tiles.size()); ++i)
        next.layout.push_back(layoutTile(next.tiles[i], i));
    shown_.setIfChanged(std::move(next));
}

void DockTileFeed::setDropPlaceholder(std::optional<DropPlaceholder> placeholder)
{
    if (placeholder_ == placeholder)
        return;
    placeholder_ = std::move(placeholder);
    show();
}

void DockTileFeed::setTileDragArrangement(std::optional<DockTileDragArrangement> arrangement)
{
    if (tileDrag_ == arrangement)
        return;
    tileDrag_ = std::move(arrangement);
    show();
}

void DockTileFeed::showTileStoreNow()
{
    if (followsTileStore_)
        readTileStore();
}

void DockTileFeed::followTileStore()
{
    cancellables_.clear();
    followsTileStore_ = true;
    // The store tells its subscribers before it stores a new list, often from inside its
    // own observation of the settings: the list is read once that is over, on the main
    // queue, so the store's sections and list are read together and what the theme step
    // reads is tracked here, not by the store.
    TileStore::shared().tiles().sink([this](const QList<Tile>&) { storeRead_.request(); }).storeIn(cancellables_);
    readTileStore();
}

void DockTileFeed::readTileStore()
{
    const TileStore& store = TileStore::shared();
    setStoreTiles(store.tiles().get(), store.pinnedTiles(), store.trailingTiles());
}

DockLayoutTile DockTileFeed::layoutTile(const Tile& tile, int index)
{
    DockLayoutTile result;
    result.id = tile.id;
    result.kind = static_cast<DockTileKind>(tile.content.kindCase());
    result.sourceIndex = index;
    if (const AppTile* app = tile.content.app()) {
        if (app->displayedWidget)
            result.span = app->displayedWidget->resolvedSpan();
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
