#include "dock_window/TileDrag.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_model/TileStore.h"
#include "foundation/Log.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace palvo {

namespace {

const Logger& dragLog()
{
    static const Logger logger(QStringLiteral("TileDrag"));
    return logger;
}

QString text(const std::optional<int>& value) { return value ? QString::number(*value) : QStringLiteral("nil"); }
QString text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString logText(const TileDragWorld&, const Tile& tile)
{
    return tile.id + QLatin1Char(':') + tileLogDescription(tile);
}

// The frame with 18 % cut off each side: only its middle 64 % counts.
Rect shrunk(const Rect& frame) { return frame.insetBy(frame.width() * 0.18, frame.height() * 0.18); }

QStringList idsOf(const QList<Tile>& tiles)
{
    QStringList ids;
    ids.reserve(tiles.size());
    for (const Tile& tile : tiles)
        ids.append(tile.id);
    return ids;
}

// The tiles, each id once (the first of a repeated id), and their ids.
QList<Tile> uniqueByID(const QList<Tile>& tiles, QSet<QString>& ids)
{
    ids.clear();
    ids.reserve(tiles.size());
    for (const Tile& tile : tiles)
        ids.insert(tile.id);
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
    std::vector<const Tile*> run;
    run.reserve(static_cast<size_t>(section.size()) + 1);
    const bool moves = state.draggedTileID.has_value() && destination.has_value();
    for (const Tile& tile : section) {
        if (state.additionalTileIDs.contains(tile.id))
            continue;
        if (moves && tile.id == *state.draggedTileID)
            continue;
        run.push_back(&tile);
    }
    if (moves && showsDragged) {
        if (const Tile* dragged = world.tile(*state.draggedTileID)) {
            const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(*destination, 0, static_cast<std::ptrdiff_t>(run.size()));
            run.insert(run.begin() + at, dragged);
        }
    }
    return run;
}

QList<Tile> copies(const std::vector<const Tile*>& run)
{
    QList<Tile> result;
    result.reserve(static_cast<qsizetype>(run.size()));
    for (const Tile* tile : run)
        result.append(*tile);
    return result;
}

bool showsDraggedInPinned(const TileDragState& state, const TileDragWorld& world)
{
    const Tile* dragged = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    return dragged && (world.isPinned(dragged->id) || world.hasPinnedItem(*dragged));
}

bool showsDraggedInTrailing(const TileDragState& state, const TileDragWorld& world)
{
    const Tile* dragged = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    return dragged && world.hasTrailingItem(*dragged);
}

std::vector<const Tile*> pinnedRun(const TileDragState& state, const TileDragWorld& world);
std::vector<const Tile*> trailingRun(const TileDragState& state, const TileDragWorld& world);

// The ids in `order`, with every id the section holds more than once repeated as often
// as it holds it, the repeats right after the id's place: the store takes the complete
// section only.
QStringList withRepeatedIDs(const QStringList& order, const QList<Tile>& section)
{
    QHash<QString, int> held;
    for (const Tile& tile : section)
        ++held[tile.id];
    QStringList result;
    result.reserve(section.size());
    QHash<QString, int> placed;
    for (const QString& id : order) {
        result.append(id);
        ++placed[id];
    }
    QStringList expanded;
    expanded.reserve(section.size());
    QSet<QString> done;
    for (const QString& id : result) {
        expanded.append(id);
        if (done.contains(id))
            continue;
        done.insert(id);
        for (int extra = placed.value(id); extra < held.value(id); ++extra)
            expanded.append(id);
    }
    return expanded;
}

enum class Section { pinned, trailing };
QString dragSectionName(Section section) { return section == Section::pinned ? QStringLiteral("pinned") : QStringLiteral("trailing"); }

void updateDropDestination(TileDragState& state, const TileDragWorld& world, Section section, const QString& sourceTileID,
    double position)
{
    const std::vector<const Tile*> run = section == Section::pinned ? pinnedRun(state, world) : trailingRun(state, world);
    std::vector<QString> others;
    others.reserve(run.size());
    for (const Tile* tile : run)
        if (tile->id != sourceTileID)
            others.push_back(tile->id);
    const int index = dropIndex(others, world.frames.extents, position);
    std::optional<int>& current = section == Section::pinned ? state.pinnedDestinationIndex : state.trailingDestinationIndex;
    if (current == index)
        return;
    dragLog().debug(QStringLiteral("Drag destination updated sourceTileID=%1 section=%2 index=%3 previous=%4 visibleTileCount=%5 position=%6 tileDrag=true")
                        .arg(sourceTileID, dragSectionName(section), QString::number(index), text(current))
                        .arg(others.size())
                        .arg(position, 0, 'f', 6));
    current = index;
}

void updateDropRegion(TileDragState& state, const TileDragWorld& world, const QString& sourceTileID, bool pinnedSource,
    bool trailingSource, bool mayDropInPinned, bool mayDropInTrailing, double position)
{
    auto entered = [&](Section section) {
        dragLog().debug(QStringLiteral("Drag entered %1 region sourceTileID=%2 position=%3 pinnedSource=%4 trailingSource=%5 canDropPinned=%6 canDropTrailing=%7")
                            .arg(dragSectionName(section), sourceTileID)
                            .arg(position, 0, 'f', 6)
                            .arg(text(pinnedSource), text(trailingSource), text(mayDropInPinned), text(mayDropInTrailing)));
    };
    if (mayDropInPinned && isInPinnedRegion(world.frames, position)) {
        if (!state.pinnedDestinationIndex || state.trailingDestinationIndex)
            entered(Section::pinned);
        updateDropDestination(state, world, Section::pinned, sourceTileID, position);
        if (state.trailingDestinationIndex) {
            dragLog().debug(QStringLiteral("Drag clearing trailing preview sourceTileID=%1 because pointer entered pinned region").arg(sourceTileID));
            state.trailingDestinationIndex.reset();
        }
        return;
    }
    if (mayDropInTrailing) {
        const std::vector<const Tile*> run = trailingRun(state, world);
        const QString last = run.empty() ? QString() : run.back()->id;
        if (isInTrailingRegion(world.frames, run.empty() ? std::span<const QString>() : std::span<const QString>(&last, 1), position)) {
            if (!state.trailingDestinationIndex || state.pinnedDestinationIndex)
                entered(Section::trailing);
            updateDropDestination(state, world, Section::trailing, sourceTileID, position);
            if (state.pinnedDestinationIndex) {
                dragLog().debug(QStringLiteral("Drag clearing pinned preview sourceTileID=%1 because pointer entered trailing region").arg(sourceTileID));
                state.pinnedDestinationIndex.reset();
            }
            return;
        }
    }
    if (state.pinnedDestinationIndex || state.trailingDestinationIndex)
        dragLog().debug(QStringLiteral("Drag left drop regions sourceTileID=%1 position=%2 pinnedSource=%3 trailingSource=%4")
                            .arg(sourceTileID)
                            .arg(position, 0, 'f', 6)
                            .arg(text(pinnedSource), text(trailingSource)));
    state.pinnedDestinationIndex.reset();
    state.trailingDestinationIndex.reset();
}

} // namespace

// ---- The world ----

void TileDragWorld::prepare()
{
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
    hasPinnedItem_.clear();
    hasTrailingItem_.clear();
}

bool TileDragWorld::hasPinnedItem(const Tile& tile) const
{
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
    const Tile* tile = world.tile(tileID);
    const AppTile* app = tile ? tile->content.app() : nullptr;
    if (!app || app->bundleIdentifier.isEmpty())
        return std::nullopt;
    return app->bundleIdentifier;
}

QStringList draggedBundleIdentifiers(const TileDragState& state, const TileDragWorld& world)
{
    QStringList result;
    for (const QString& id : draggedTileIDs(state))
        if (auto bundle = bundleIdentifierOfTile(world, id); bundle && !result.contains(*bundle))
            result.append(*bundle);
    return result;
}

std::optional<QString> draggedAppBundleIdentifier(const TileDragState& state, const TileDragWorld& world)
{
    const Tile* tile = state.draggedTileID ? world.tile(*state.draggedTileID) : nullptr;
    const AppTile* app = tile ? tile->content.app() : nullptr;
    if (!app)
        return std::nullopt;
    return app->bundleIdentifier;
}

bool canPlaceInPinned(const Tile& tile, const TileDragWorld& world)
{
    if (world.isPinned(tile.id))
        return true;
    if (world.hasPinnedItem(tile))
        return true;
    const AppTile* app = tile.content.app();
    return app && !app->bundleIdentifier.isEmpty();
}

bool canPlaceInTrailing(const Tile& tile, const TileDragWorld& world)
{
    return world.isTrailing(tile.id) || world.hasTrailingItem(tile);
}

namespace {

std::vector<const Tile*> pinnedRun(const TileDragState& state, const TileDragWorld& world)
{
    return runOf(world.pinnedSection(), state, world, state.pinnedDestinationIndex, showsDraggedInPinned(state, world));
}

std::vector<const Tile*> trailingRun(const TileDragState& state, const TileDragWorld& world)
{
    return runOf(world.trailingSection(), state, world, state.trailingDestinationIndex, showsDraggedInTrailing(state, world));
}

} // namespace

QList<Tile> pinnedRunWithPreview(const TileDragState& state, const TileDragWorld& world) { return copies(pinnedRun(state, world)); }

QList<Tile> trailingRunWithPreview(const TileDragState& state, const TileDragWorld& world) { return copies(trailingRun(state, world)); }

DockTileDragArrangement tileDragArrangement(const TileDragState& state, const TileDragWorld& world)
{
    DockTileDragArrangement drag;
    drag.draggedTileID = state.draggedTileID.value_or(QString());
    drag.pickedUpIDs = QSet<QString>(state.additionalTileIDs.begin(), state.additionalTileIDs.end());
    drag.pinned = { state.pinnedDestinationIndex, showsDraggedInPinned(state, world) };
    drag.trailing = { state.trailingDestinationIndex, showsDraggedInTrailing(state, world) };
    return drag;
}

// ---- Hit tests ----

std::optional<QString> pickupCandidateTileID(const TileDragState& state, const TileDragWorld& world, Point point)
{
    if (!draggedAppBundleIdentifier(state, world))
        return std::nullopt;
    const QStringList dragged = draggedTileIDs(state);
    const QStringList bundles = draggedBundleIdentifiers(state, world);
    for (auto it = world.frames.tiles.rbegin(); it != world.frames.tiles.rend(); ++it) {
        if (dragged.contains(it->id))
            continue;
        const Tile* tile = world.tile(it->id);
        const AppTile* app = tile ? tile->content.app() : nullptr;
        if (!app || app->bundleIdentifier.isEmpty() || bundles.contains(app->bundleIdentifier))
            continue;
        if (shrunk(it->frame).contains(point))
            return it->id;
    }
    return std::nullopt;
}

std::optional<QString> appFolderTargetTileID(const TileDragState& state, const TileDragWorld& world,
    const QSet<QString>& draggedIDs, const QStringList& bundleIdentifiers, Point point)
{
    for (const Tile* each : pinnedRun(state, world)) {
        const Tile& tile = *each;
        if (draggedIDs.contains(tile.id))
            continue;
        bool counts = false;
        if (const AppTile* app = tile.content.app()) {
            counts = !bundleIdentifiers.contains(app->bundleIdentifier);
        } else if (const AppFolderTile* folder = tile.content.appFolder()) {
            counts = true;
            for (const AppTile& member : folder->apps)
                if (bundleIdentifiers.contains(member.bundleIdentifier))
                    counts = false;
        }
        if (!counts)
            continue;
        const std::optional<Rect> frame = world.frame(tile.id);
        if (frame && shrunk(*frame).contains(point))
            return tile.id;
    }
    return std::nullopt;
}

std::optional<QString> trashTargetTileID(const TileDragWorld& world, const QString& sourceTileID, Point point)
{
    for (const Tile& tile : world.trailingSection()) {
        if (tile.id == sourceTileID || !tile.content.is(TileContent::Case::trash))
            continue;
        const std::optional<Rect> frame = world.frame(tile.id);
        if (frame && frame->contains(point))
            return tile.id;
    }
    return std::nullopt;
}

// ---- Events ----

void clearDropTargets(TileDragState& state)
{
    state.appFolderTargetTileID.reset();
    state.trashTargetTileID.reset();
    state.pinnedDestinationIndex.reset();
    state.trailingDestinationIndex.reset();
    // A gallery item's preview gap left over from an earlier palette drag must not show
    // beside a tile's own gap.
    if (DockEditModeService::shared().paletteDropDestination().get())
        DockEditModeService::shared().setPaletteDropDestination(std::nullopt);
}

void clearTileDrag(TileDragState& state)
{
    if (state.draggedTileID)
        dragLog().debug(QStringLiteral("Clearing drag state tileID=%1 pinnedDestination=%2 trailingDestination=%3 folderTarget=%4")
                            .arg(*state.draggedTileID, text(state.pinnedDestinationIndex), text(state.trailingDestinationIndex),
                                text(state.appFolderTargetTileID)));
    state = TileDragState {};
}

bool tileDragChanged(TileDragState& state, const Tile& tile, bool draggable, const TileDragEvent& event, const TileDragWorld& world)
{
    if (!draggable)
        return false;
    const bool pinnedSource = world.isPinned(tile.id);
    const bool trailingSource = world.isTrailing(tile.id);
    bool started = false;
    if (!state.draggedTileID) {
        state.draggedTileID = tile.id;
        state.additionalTileIDs.clear();
        state.draggedTileInitialFrame = world.frame(tile.id);
        auto placeIn = [&tile](const QList<Tile>& section) -> std::optional<int> {
            for (int i = 0; i < section.size(); ++i)
                if (section[i].id == tile.id)
                    return i;
            return std::nullopt;
        };
        state.pinnedDestinationIndex = pinnedSource ? placeIn(world.pinnedSection()) : std::nullopt;
        state.trailingDestinationIndex = trailingSource ? placeIn(world.trailingSection()) : std::nullopt;
        dragLog().info(QStringLiteral("Drag started tile=%1 pinnedSource=%2 trailingSource=%3 startPinnedIndex=%4 startTrailingIndex=%5")
                           .arg(logText(world, tile), text(pinnedSource), text(trailingSource), text(state.pinnedDestinationIndex),
                               text(state.trailingDestinationIndex)));
        started = true;
    }
    if (*state.draggedTileID != tile.id)
        return started;

    const bool vertical = isVerticalEdge(world.frames.edge);
    state.draggedTileOffset = vertical ? event.translation.height : event.translation.width;
    state.pickupCandidateTileID = pickupCandidateTileID(state, world, event.location);

    if (draggedAppBundleIdentifier(state, world)) {
        const QStringList dragged = draggedTileIDs(state);
        const QStringList bundles = draggedBundleIdentifiers(state, world);
        if (auto target = appFolderTargetTileID(state, world, QSet<QString>(dragged.begin(), dragged.end()), bundles, event.location)) {
            if (state.appFolderTargetTileID != target)
                dragLog().debug(QStringLiteral("Drag folder target tile=%1 targetTileID=%2 selectionCount=%3")
                                    .arg(logText(world, tile), *target)
                                    .arg(bundles.size()));
            state.appFolderTargetTileID = target;
            state.trashTargetTileID.reset();
            state.pinnedDestinationIndex.reset();
            state.trailingDestinationIndex.reset();
            return started;
        }
    }
    if (auto target = trashTargetTileID(world, tile.id, event.location)) {
        if (state.trashTargetTileID != target)
            dragLog().debug(QStringLiteral("Drag trash target tile=%1 targetTileID=%2").arg(logText(world, tile), *target));
        state.trashTargetTileID = target;
        state.appFolderTargetTileID.reset();
        state.pinnedDestinationIndex.reset();
        state.trailingDestinationIndex.reset();
        return started;
    }
    if (!state.additionalTileIDs.isEmpty()) {
        clearDropTargets(state);
        return started;
    }
    state.appFolderTargetTileID.reset();
    state.trashTargetTileID.reset();
    updateDropRegion(state, world, tile.id, pinnedSource, trailingSource, canPlaceInPinned(tile, world), canPlaceInTrailing(tile, world),
        mainCoordinate(event.location, world.frames.edge));
    return started;
}

TileDragCommit endTileDrag(TileDragState& state, const Tile& tile, bool draggable, const TileDragEvent& event, const TileDragWorld& world)
{
    const double width = event.translation.width;
    const double height = event.translation.height;
    dragLog().info(QStringLiteral("endDrag tile=%1 translation=(%2,%3) magnitude=%4 draggedTileID=%5")
                       .arg(logText(world, tile))
                       .arg(width, 0, 'f', 6)
                       .arg(height, 0, 'f', 6)
                       .arg(std::sqrt(width * width + height * height), 0, 'f', 6)
                       .arg(text(state.draggedTileID)));
    tileDragChanged(state, tile, draggable, event, world);

    TileDragCommit commit;
    if (!state.draggedTileID || *state.draggedTileID != tile.id) {
        dragLog().info(QStringLiteral("Drag ended without active source tile=%1").arg(logText(world, tile)));
        return commit;
    }

    using Call = TileDragStoreCall;
    auto call = [](Call::Kind kind, const QString& tileID = {}, const QStringList& ids = {}) {
        Call made;
        made.kind = kind;
        made.tileID = tileID;
        made.ids = ids;
        return made;
    };
    const bool pinnedSource = world.isPinned(tile.id);
    const bool trailingSource = world.isTrailing(tile.id);
    const Tile* dragged = world.tile(tile.id);
    const std::optional<QString> draggedApp = draggedAppBundleIdentifier(state, world);
    auto add = [&commit](Call call) { commit.calls.push_back(std::move(call)); };

    if (state.trashTargetTileID) {
        commit.commitCase = TileDragCommitCase::trash;
        dragLog().info(QStringLiteral("Drag dropping on trash tile=%1 pinnedSource=%2 trailingSource=%3")
                           .arg(logText(world, tile), text(pinnedSource), text(trailingSource)));
        if (pinnedSource)
            add(call(Call::Kind::removePinnedItem, tile.id));
        else if (trailingSource)
            add(call(Call::Kind::removeTrailingItem, tile.id));
        return commit;
    }
    if (state.appFolderTargetTileID && draggedApp) {
        commit.commitCase = TileDragCommitCase::group;
        const QStringList bundles = draggedBundleIdentifiers(state, world);
        dragLog().info(QStringLiteral("Drag committing group tile=%1 targetTileID=%2 selectionCount=%3")
                           .arg(logText(world, tile), *state.appFolderTargetTileID)
                           .arg(bundles.size()));
        add(call(Call::Kind::groupApps, *state.appFolderTargetTileID, bundles));
        return commit;
    }
    if (!state.additionalTileIDs.isEmpty()) {
        commit.commitCase = TileDragCommitCase::collectedApps;
        dragLog().info(QStringLiteral("Drag ended with collected apps tile=%1 additionalTileIDs=%2")
                           .arg(logText(world, tile), state.additionalTileIDs.join(QLatin1Char(','))));
        return commit;
    }
    if (pinnedSource && state.trailingDestinationIndex && dragged) {
        if (std::optional<TrailingTileItem> item = world.trailingItemForTile ? world.trailingItemForTile(*dragged) : std::nullopt) {
            commit.commitCase = TileDragCommitCase::pinnedToTrailing;
            dragLog().info(QStringLiteral("Drag moving pinned->trailing tile=%1 destinationIndex=%2")
                               .arg(logText(world, tile))
                               .arg(*state.trailingDestinationIndex));
            add(call(Call::Kind::removePinnedItem, tile.id));
            Call insert = call(Call::Kind::insertTrailingItem);
            insert.index = *state.trailingDestinationIndex;
            insert.trailingItem = std::move(item);
            add(std::move(insert));
            return commit;
        }
    }
    if (pinnedSource) {
        commit.commitCase = TileDragCommitCase::pinnedReorder;
        const QStringList finalIDs = idsOf(pinnedRunWithPreview(state, world));
        dragLog().info(QStringLiteral("Drag reordering pinned tile=%1 finalPinnedIDs=%2").arg(logText(world, tile), finalIDs.join(QLatin1Char(','))));
        if (finalIDs != idsOf(world.pinnedSection()))
            add(call(Call::Kind::setPinnedTileOrder, {}, withRepeatedIDs(finalIDs, world.pinnedTiles)));
        return commit;
    }
    if (trailingSource && state.pinnedDestinationIndex && dragged) {
        if (std::optional<PinnedTileItem> item = world.pinnedItemForTile ? world.pinnedItemForTile(*dragged) : std::nullopt) {
            commit.commitCase = TileDragCommitCase::trailingToPinned;
            dragLog().info(QStringLiteral("Drag moving trailing->pinned tile=%1 destinationIndex=%2")
                               .arg(logText(world, tile))
                               .arg(*state.pinnedDestinationIndex));
            add(call(Call::Kind::removeTrailingItem, tile.id));
            Call insert = call(Call::Kind::insertPinnedItem);
            insert.index = *state.pinnedDestinationIndex;
            insert.pinnedItem = std::move(item);
            add(std::move(insert));
            return commit;
        }
    }
    if (trailingSource) {
        commit.commitCase = TileDragCommitCase::trailingReorder;
        const QStringList finalIDs = idsOf(trailingRunWithPreview(state, world));
        dragLog().info(QStringLiteral("Drag reordering trailing tile=%1 finalTrailingIDs=%2").arg(logText(world, tile), finalIDs.join(QLatin1Char(','))));
        if (finalIDs != idsOf(world.trailingSection()))
            add(call(Call::Kind::setTrailingTileOrder, {}, withRepeatedIDs(finalIDs, world.trailingTiles)));
        return commit;
    }
    if (state.pinnedDestinationIndex && draggedApp) {
        commit.commitCase = TileDragCommitCase::pinApplication;
        dragLog().info(QStringLiteral("Drag pinning app tile=%1 bundleIdentifier=%2 destinationIndex=%3")
                           .arg(logText(world, tile), *draggedApp)
                           .arg(*state.pinnedDestinationIndex));
        Call pin = call(Call::Kind::pinAppAtIndex);
        pin.bundleIdentifier = *draggedApp;
        pin.index = *state.pinnedDestinationIndex;
        add(std::move(pin));
        return commit;
    }
    commit.commitCase = TileDragCommitCase::noMutation;
    dragLog().info(QStringLiteral("Drag ended with no mutation tile=%1 pinnedDestination=%2 trailingDestination=%3 folderTarget=%4")
                       .arg(logText(world, tile), text(state.pinnedDestinationIndex), text(state.trailingDestinationIndex),
                           text(state.appFolderTargetTileID)));
    return commit;
}

bool pickUpCandidateTile(TileDragState& state, const TileDragWorld& world)
{
    if (!draggedAppBundleIdentifier(state, world))
        return false;
    const std::optional<QString> candidate = state.pickupCandidateTileID;
    if (!candidate)
        return false;
    const std::optional<QString> bundle = bundleIdentifierOfTile(world, *candidate);
    if (!bundle)
        return false;
    if (draggedTileIDs(state).contains(*candidate))
        return false;
    if (draggedBundleIdentifiers(state, world).contains(*bundle))
        return false;
    state.additionalTileIDs.append(*candidate);
    state.pickupCandidateTileID.reset();
    clearDropTargets(state);
    return true;
}

// ---- The store ----

QString TileDragStoreCall::description() const
{
    switch (kind) {
    case Kind::removePinnedItem:
        return QStringLiteral("removePinnedItem(%1)").arg(tileID);
    case Kind::removeTrailingItem:
        return QStringLiteral("removeTrailingItem(%1)").arg(tileID);
    case Kind::insertPinnedItem:
        return QStringLiteral("insertPinnedItem(%1, %2)").arg(pinnedItem ? pinnedItem->id : QString()).arg(index);
    case Kind::insertTrailingItem:
        return QStringLiteral("insertTrailingItem(%1, %2)").arg(trailingItem ? trailingItem->id : QString()).arg(index);
    case Kind::setPinnedTileOrder:
        return QStringLiteral("setPinnedTileOrder(%1)").arg(ids.join(QStringLiteral(", ")));
    case Kind::setTrailingTileOrder:
        return QStringLiteral("setTrailingTileOrder(%1)").arg(ids.join(QStringLiteral(", ")));
    case Kind::pinAppAtIndex:
        return QStringLiteral("pinAppAtIndex(%1, %2)").arg(bundleIdentifier).arg(index);
    case Kind::groupApps:
        return QStringLiteral("groupApps(%1 -> %2)").arg(ids.join(QStringLiteral(", ")), tileID);
    }
    return {};
}

void applyTileDragCommit(const TileDragCommit& commit, TileStore& store)
{
    using Kind = TileDragStoreCall::Kind;
    for (const TileDragStoreCall& call : commit.calls) {
        switch (call.kind) {
        case Kind::removePinnedItem:
            store.removePinnedItem(call.tileID);
            break;
        case Kind::removeTrailingItem:
            store.removeTrailingItem(call.tileID);
            break;
        case Kind::insertPinnedItem:
            if (call.pinnedItem)
                store.insertPinnedItem(*call.pinnedItem, call.index);
            break;
        case Kind::insertTrailingItem:
            if (call.trailingItem)
                store.insertTrailingItem(*call.trailingItem, call.index);
            break;
        case Kind::setPinnedTileOrder:
            store.setPinnedTileOrder(call.ids);
            break;
        case Kind::setTrailingTileOrder:
            store.setTrailingTileOrder(call.ids);
            break;
        case Kind::pinAppAtIndex:
            store.pinAppAtIndex(call.bundleIdentifier, call.index);
            break;
        case Kind::groupApps:
            store.groupApps(call.ids, call.tileID);
            break;
        }
    }
}

// ---- The floating tile ----

std::vector<StackedPickupIcon> stackedPickupIcons(const QStringList& draggedBundleIdentifiers)
{
    std::vector<StackedPickupIcon> icons;
    if (draggedBundleIdentifiers.size() <= 1)
        return icons;
    const QStringList rest = draggedBundleIdentifiers.mid(1);
    const QStringList kept = rest.mid(std::max<qsizetype>(rest.size() - 3, 0));
    const int n = static_cast<int>(kept.size());
    for (int o = 0; o < n; ++o) {
        const int d = n - o;
        const bool odd = d % 2 == 1;
        StackedPickupIcon icon;
        icon.bundleIdentifier = kept[o];
        icon.rotationDegrees = (odd ? -1.0 : 1.0) * d * (d + 0.5);
        icon.offset = Point { (odd ? -2.5 : 2.5) * d, (odd ? 2.5 : -2.5) * (d + 1) };
        icons.push_back(std::move(icon));
    }
    return icons;
}

Rect floatingTileFrame(const TileDragState& state, Size tileSize, ResolvedDockWindowPosition edge)
{
    const Point centre = state.draggedTileInitialFrame ? Point { state.draggedTileInitialFrame->midX(), state.draggedTileInitialFrame->midY() }
                                                       : Point {};
    const bool vertical = isVerticalEdge(edge);
    const double x = centre.x + (vertical ? 0 : state.draggedTileOffset);
    const double y = centre.y + (vertical ? state.draggedTileOffset : 0);
    return Rect { x - tileSize.width / 2, y - tileSize.height / 2, tileSize.width, tileSize.height };
}

} // namespace palvo
