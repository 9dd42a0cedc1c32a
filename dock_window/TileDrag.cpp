// A tile's drag: the world it reads, the tiles' descriptions in the log, and the lists
// of dragged tiles and of each section as the drag shows it.

#include "dock_window/TileDrag.h"

#include "dock_window/TileDragHelpers.h"

#include <QSet>

namespace palvo {

using tile_drag::pinnedRun;
using tile_drag::trailingRun;

namespace {

// The tiles, each id once (the first of a repeated id), and their ids.
QList<Tile> uniqueByID(const QList<Tile>& tiles, QSet<QString>& ids)
{
    // The set ends up holding the distinct ids. The caller keeps it as the section's membership
    // lookup, so it is filled even when the list comes back unchanged.
    ids.clear();
    ids.reserve(tiles.size());
    for (const Tile& tile : tiles)
        ids.insert(tile.id);
    // Equal sizes mean that no id repeats. For a, b, a the set holds 2 ids against 3 tiles, and
    // the loop below keeps a, b in store order.
    if (ids.size() == tiles.size())
        return tiles; // shared, not copied
    QList<Tile> result;
    result.reserve(ids.size());
    QSet<QString> seen;
    for (const Tile& tile : tiles)
        if (!seen.contains(tile.id)) {
            seen.insert(tile.id);
            result.append(tile);
        }
    return result;
}

// A section run as the drag shows it, as pointers into the world's lists.
std::vector<const Tile*> runOf(const QList<Tile>& section, const TileDragState& state, const TileDragWorld& world,
    std::optional<int> destination, bool showsDragged)
{
    // Entries point into the section's list, except for an inserted dragged tile, which points
    // into world.tiles. They hold only while the world lives and its lists stay unchanged.
    std::vector<const Tile*> run;
    // One slot more than the section, for a dragged tile that comes in from elsewhere.
    run.reserve(static_cast<size_t>(section.size()) + 1);
    // The destination is this section's own. Without one the dragged tile is not taken out and
    // keeps its stored place in the run.
    const bool moves = state.draggedTileID.has_value() && destination.has_value();
    for (const Tile& tile : section) {
        if (state.additionalTileIDs.contains(tile.id))
            continue;
        if (moves && tile.id == *state.draggedTileID)
            continue;
        run.push_back(&tile);
    }
    // The destination counts places in the run after the removals above, not in the stored
    // section. With a, b, c, d and b dragged to 2, the run is a, c, d and becomes a, c, b, d.
    if (moves && showsDragged) {
        if (const Tile* dragged = world.tile(*state.draggedTileID)) {
            // An index past the end appends and a negative one goes to the front: 9 in a run of
            // three becomes 3. Without the clamp the iterator below could leave the vector.
            const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(*destination, 0, static_cast<std::ptrdiff_t>(run.size()));
            run.insert(run.begin() + at, dragged);
        }
    }
    return run;
}

// Tiles by value, so that the result can outlive the world the pointers refer to.
QList<Tile> copies(const std::vector<const Tile*>& run)
{
    QList<Tile> result;
    result.reserve(static_cast<qsizetype>(run.size()));
    for (const Tile* tile : run)
        result.append(*tile);
    return result;
}

// Narrower than canPlaceInPinned: an application that is neither pinned nor convertible may be
// placed there, but gets false here and is not inserted into the run.
bool showsDraggedInPinned(const TileDragState& state, const TileDragWorld& world)
{
    const Tile* dragged = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    return dragged && (world.isPinned(dragged->id) || world.hasPinnedItem(*dragged));
}

// Asks the conversion alone. Unlike the pinned test, already standing in the section is not
// enough.
bool showsDraggedInTrailing(const TileDragState& state, const TileDragWorld& world)
{
    const Tile* dragged = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    return dragged && world.hasTrailingItem(*dragged);
}
} // namespace

// ---- The world ----

void TileDragWorld::prepare()
{
    // The lookup keeps positions instead of pointers, so it still fits after the world is copied
    // or moved. Changing the tiles afterwards requires another prepare().
    tileIndex_.clear();
    tileIndex_.reserve(tiles.size());
    for (qsizetype i = 0; i < tiles.size(); ++i)
        tileIndex_.insert(tiles.at(i).id, i);
    frameByID_.clear();
    frameByID_.reserve(static_cast<qsizetype>(frames.tiles.size()));
    // From the last, so that the first frame of a repeated id is the one kept.
    for (auto it = frames.tiles.rbegin(); it != frames.tiles.rend(); ++it)
        frameByID_.insert(it->id, it->frame);
    pinnedSection_ = uniqueByID(pinnedTiles, pinnedIDs_);
    trailingSection_ = uniqueByID(trailingTiles, trailingIDs_);
    // Answers kept from an earlier prepare() may concern tiles that have changed since, so they
    // are asked again on demand.
    hasPinnedItem_.clear();
    hasTrailingItem_.clear();
}

bool TileDragWorld::hasPinnedItem(const Tile& tile) const
{
    // The answer is kept by id, so the run, the placement test and the arrangement ask the
    // conversion once between them. An unset function counts as no item, and that answer is kept
    // too.
    auto found = hasPinnedItem_.constFind(tile.id);
    if (found != hasPinnedItem_.constEnd())
        return *found;
    const bool has = pinnedItemForTile && pinnedItemForTile(tile).has_value();
    hasPinnedItem_.insert(tile.id, has);
    return has;
}

bool TileDragWorld::hasTrailingItem(const Tile& tile) const
{
    auto found = hasTrailingItem_.constFind(tile.id);
    if (found != hasTrailingItem_.constEnd())
        return *found;
    const bool has = trailingItemForTile && trailingItemForTile(tile).has_value();
    hasTrailingItem_.insert(tile.id, has);
    return has;
}

const Tile* TileDragWorld::tile(const QString& id) const
{
    // The pointer leads into this world's own list and is null for an unknown id, so callers test
    // it before use.
    auto found = tileIndex_.constFind(id);
    return found == tileIndex_.constEnd() ? nullptr : &tiles[*found];
}

std::optional<Rect> TileDragWorld::frame(const QString& id) const
{
    auto found = frameByID_.constFind(id);
    if (found == frameByID_.constEnd())
        return std::nullopt;
    return *found;
}

bool TileDragWorld::isPinned(const QString& id) const { return pinnedIDs_.contains(id); }
bool TileDragWorld::isTrailing(const QString& id) const { return trailingIDs_.contains(id); }

// ---- Descriptions ----

QString tileLogDescription(const Tile& tile)
{
    const TileContent& content = tile.content;
    // There is no default case, so that a compiler can warn when a kind is added to the enum
    // without a text here.
    switch (content.kindCase()) {
    case TileContent::Case::app:
        return QStringLiteral("app(") + content.app()->bundleIdentifier + QLatin1Char(')');
    case TileContent::Case::minimizedWindow:
        return QStringLiteral("minimizedWindow(") + content.minimizedWindow()->previewIdentifier() + QLatin1Char(')');
    case TileContent::Case::appFolder:
        return QStringLiteral("appFolder(") + content.appFolder()->identifier + QLatin1Char(')');
    case TileContent::Case::launchpad:
        return QStringLiteral("launchpad");
    case TileContent::Case::startMenu:
        return QStringLiteral("startMenu");
    case TileContent::Case::widget:
        return QStringLiteral("widget(") + content.widget()->kind.id() + QLatin1Char(')');
    case TileContent::Case::smartStack:
        return QStringLiteral("smartStack");
    case TileContent::Case::folder:
        return QStringLiteral("folder(") + content.folder()->url.fileName() + QLatin1Char(')');
    case TileContent::Case::spacer:
        return QStringLiteral("spacer");
    case TileContent::Case::flexibleSpacer:
        return QStringLiteral("flexibleSpacer");
    case TileContent::Case::divider:
        return QStringLiteral("divider");
    case TileContent::Case::trash:
        return QStringLiteral("trash");
    }
    return {};
}

// ---- Lists ----

QStringList draggedTileIDs(const TileDragState& state)
{
    // The dragged tile comes first, which makes its application the first of
    // draggedBundleIdentifiers too. With b dragged and c, b picked up the result is b, c.
    QStringList ids;
    if (state.draggedTileID)
        ids.append(*state.draggedTileID);
    for (const QString& id : state.additionalTileIDs)
        if (!ids.contains(id))
            ids.append(id);
    return ids;
}

std::optional<QString> bundleIdentifierOfTile(const TileDragWorld& world, const QString& tileID)
{
    // None for an unknown id, for a tile that is no application and for an application with an
    // empty identifier.
    const Tile* tile = world.tile(tileID);
    const AppTile* app = tile ? tile->content.app() : nullptr;
    if (!app || app->bundleIdentifier.isEmpty())
        return std::nullopt;
    return app->bundleIdentifier;
}

QStringList draggedBundleIdentifiers(const TileDragState& state, const TileDragWorld& world)
{
    // Tiles are told apart by id but applications by identifier: two tiles of one application give
    // a single entry, at the place of the first.
    QStringList result;
    for (const QString& id : draggedTileIDs(state))
        if (auto bundle = bundleIdentifierOfTile(world, id); bundle && !result.contains(*bundle))
            result.append(*bundle);
    return result;
}

std::optional<QString> draggedAppBundleIdentifier(const TileDragState& state, const TileDragWorld& world)
{
    // An empty identifier is returned as it is, so a caller can tell an application without one
    // from a tile of another kind.
    const Tile* tile = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    const AppTile* app = tile ? tile->content.app() : nullptr;
    if (!app)
        return std::nullopt;
    return app->bundleIdentifier;
}

// The set lookup goes first because it never calls the conversion. The last test lets in an
// application that has no pinned item yet, provided it has an identifier to pin it by.
bool canPlaceInPinned(const Tile& tile, const TileDragWorld& world)
{
    if (world.isPinned(tile.id))
        return true;
    if (world.hasPinnedItem(tile))
        return true;
    const AppTile* app = tile.content.app();
    return app && !app->bundleIdentifier.isEmpty();
}

// Applications get no exception here: a tile outside the section needs a trailing item.
bool canPlaceInTrailing(const Tile& tile, const TileDragWorld& world)
{
    return world.isTrailing(tile.id) || world.hasTrailingItem(tile);
}

namespace tile_drag {

std::vector<const Tile*> pinnedRun(const TileDragState& state, const TileDragWorld& world)
{
    return runOf(world.pinnedSection(), state, world, state.pinnedDestinationIndex, showsDraggedInPinned(state, world));
}

std::vector<const Tile*> trailingRun(const TileDragState& state, const TileDragWorld& world)
{
    return runOf(world.trailingSection(), state, world, state.trailingDestinationIndex, showsDraggedInTrailing(state, world));
}

} // namespace tile_drag

QList<Tile> pinnedRunWithPreview(const TileDragState& state, const TileDragWorld& world) { return copies(pinnedRun(state, world)); }

QList<Tile> trailingRunWithPreview(const TileDragState& state, const TileDragWorld& world) { return copies(trailingRun(state, world)); }

DockTileDragArrangement tileDragArrangement(const TileDragState& state, const TileDragWorld& world)
{
    // An empty dragged id stands for no drag. The picked-up ids become a set, so their pickup
    // order is lost here. The two flags come from the same tests as the runs above, which keeps
    // the shown list and the hit-tested runs in agreement.
    DockTileDragArrangement drag;
    drag.draggedTileID = state.draggedTileID.value_or(QString());
    drag.pickedUpIDs = QSet<QString>(state.additionalTileIDs.begin(), state.additionalTileIDs.end());
    drag.pinned = { state.pinnedDestinationIndex, showsDraggedInPinned(state, world) };
    drag.trailing = { state.trailingDestinationIndex, showsDraggedInTrailing(state, world) };
    return drag;
}

} // namespace palvo
