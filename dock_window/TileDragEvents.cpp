// A tile's drag as its events arrive: where a moved tile would drop, what the drag's end
// commits, and the pick-up of a candidate tile.

#include "dock_window/TileDrag.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_window/TileDragHelpers.h"
#include "foundation/Log.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace palvo {

using tile_drag::pinnedRun;
using tile_drag::trailingRun;

namespace {

// The logger is a function-local static, made on the first call, so nothing is set up while the
// program's other statics are still being initialised.
const Logger& dragLog()
{
    static const Logger logger(QStringLiteral("TileDrag"));
    return logger;
}

QString text(const std::optional<int>& value) { return value ? QString::number(*value) : QStringLiteral("nil"); }
QString text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }
// A plain int passed to text() would pick this overload, because int to bool is a standard
// conversion and beats the conversion to std::optional. Counts and indices therefore go through
// QString::number or arg() instead.
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString logText(const TileDragWorld&, const Tile& tile)
{
    return tile.id + QLatin1Char(':') + tileLogDescription(tile);
}
QStringList idsOf(const QList<Tile>& tiles)
{
    QStringList ids;
    ids.reserve(tiles.size());
    for (const Tile& tile : tiles)
        ids.append(tile.id);
    return ids;
}
// The ids in `order`, with every id the section holds more than once repeated as often
// as it holds it, the repeats right after the id's place: the store takes the complete
// section only.
QStringList withRepeatedIDs(const QStringList& order, const QList<Tile>& section)
{
    // With section [a, b, b, c] and order [c, a, b], b is held twice but placed once, so one more
    // b follows its first place and the result is [c, a, b, b]. If the order already names b
    // twice, nothing is added. An id the section does not hold counts as zero and is passed
    // through as it is.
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
        // Repeats are added only at the first place of an id; later places in the order were
        // already counted in `placed` and must not bring them in again.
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

// Turns the position into an index within one section and stores it in that section's destination.
// The source tile is left out of the ids first, so the index counts only the other tiles: it is
// the place to insert at once the source has been taken out. The other section's destination is
// not touched here; updateDropRegion clears it.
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
    // Move events arrive far more often than the index changes, so an equal index returns before
    // the log line. An empty destination never equals an index, so the first one found is stored
    // even when it is 0.
    if (current == index)
        return;
    dragLog().debug(QStringLiteral("Drag destination updated sourceTileID=%1 section=%2 index=%3 previous=%4 visibleTileCount=%5 position=%6 tileDrag=true")
                        .arg(sourceTileID, dragSectionName(section), QString::number(index), text(current))
                        .arg(others.size())
                        .arg(position, 0, 'f', 6));
    current = index;
}

// Chooses the section whose gap is shown for the position. Pinned is tested first and wins if both
// regions contain the position; a section the tile may not be placed in is passed over. On return
// at most one of the two destination indices is set, and both are empty when the position lies in
// no allowed region. endTileDrag relies on this to tell a move between sections from a reorder.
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
        // Logs only on crossing into the region: either it had no index yet or the other section
        // still has one. The test must come before updateDropDestination, which sets the index it
        // looks at. A drag that starts in its own section already has an index and logs no entry.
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
        // The region test takes only the id of the last tile in the run, as a span of one, or an
        // empty span when the section shows no tiles. The span points at this local string, so
        // `last` has to stay alive through the call.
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
    // Outside both regions neither gap is kept, so a release here cannot commit an index left from
    // an earlier position.
    state.pinnedDestinationIndex.reset();
    state.trailingDestinationIndex.reset();
}

} // namespace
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

// Replaces the whole state by a default one, so the picked-up tiles, the initial frame and the
// offset go along with the drop targets. The log line comes first because it reads the values
// about to be lost.
void clearTileDrag(TileDragState& state)
{
    if (state.draggedTileID)
        dragLog().debug(QStringLiteral("Clearing drag state tileID=%1 pinnedDestination=%2 trailingDestination=%3 folderTarget=%4")
                            .arg(*state.draggedTileID, text(state.pinnedDestinationIndex), text(state.trailingDestinationIndex),
                                text(state.appFolderTargetTileID)));
    state = TileDragState {};
}

// Brings the state up to date with one move event and returns true only for the event that starts
// the drag. The targets are tried in a fixed order: application folder, Trash, then the drop
// regions. Each branch clears what the others set, so after an event of the dragged tile at most
// one of folder target, Trash target, pinned index and trailing index is set. A tile that is not
// draggable leaves the state as it was.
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
        // The tile's own place serves as its first destination, since indices count the other
        // tiles: taking c out of [a, b, c, d] and inserting it at 2 gives the same order back, so
        // nothing shifts when the drag starts. A tile in neither section starts without a
        // destination, and if an id occurs twice the first place is taken.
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
    // Another tile's drag is under way, so this event is ignored. `started` is false here, because
    // a start has just set the id to this tile.
    if (*state.draggedTileID != tile.id)
        return started;

    const bool vertical = isVerticalEdge(world.frames.edge);
    // Only the travel along the dock's edge is kept: height for a vertical dock, width otherwise.
    // floatingTileFrame adds it on the same axis, so the floating tile slides along the dock and
    // does not follow the pointer away from it.
    state.draggedTileOffset = vertical ? event.translation.height : event.translation.width;
    // Worked out on each event before the early returns below, so that a candidate is known even
    // while the point is over a folder target or the Trash. pickUpCandidateTile reads this stored
    // value and does no hit test of its own.
    state.pickupCandidateTileID = pickupCandidateTileID(state, world, event.location);

    // Only a dragged application can be grouped. The ids and bundles of the picked-up tiles are
    // passed too, so that the selection can never be dropped on one of its own members.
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
    // Once further applications are picked up, the drag can end only on a folder target or the
    // Trash, both tried above. Anywhere else no gap is shown, and endTileDrag then commits
    // collectedApps without a store call.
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

// Works out what the release commits, as a list of store calls for the caller to make in order; it
// calls no store itself. The cases are tried from the most specific target down, and the first
// that fits returns. The state is left set, so clearing it with clearTileDrag is a separate step.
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
    // The release is handled as one last move, so the commit follows the release point and not the
    // previous event. For a draggable tile with no drag under way this also starts one, so a
    // release without any earlier move still has a source.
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

    // The Trash comes first. A tile in neither section still gets the trash case, but with no
    // calls, as there is no stored item to remove.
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
        // Here tileID names the tile dropped on, and ids carries bundle identifiers instead of
        // tile ids.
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
        // The move needs the tile expressed as a trailing item. When there is no converter, or it
        // gives nothing, control falls through to the pinned reorder below, so the item is never
        // removed without one to insert.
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
        // No call is made when the order has not changed, as after dropping a tile back in its
        // place. Otherwise the repeats held in pinnedTiles are put back: pinnedTiles [a, b, b, c]
        // with the final ids [b, a, c] sends [b, b, a, c].
        if (finalIDs != idsOf(world.pinnedSection()))
            add(call(Call::Kind::setPinnedTileOrder, {}, withRepeatedIDs(finalIDs, world.pinnedTiles)));
        return commit;
    }
    // A pinned source has returned by now, so from here on the tile is a trailing one or in
    // neither section. This mirrors the move from pinned to trailing, with the same fall through
    // to a reorder when no pinned item can be made.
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
    // Only a tile in neither section gets this far. There is no stored item to move, so the call
    // names the application by its bundle identifier and the index to pin it at.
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
    // Reached by a tile in neither section that has no pinned destination or is not an
    // application. A trailing destination alone makes no call for such a tile.
    commit.commitCase = TileDragCommitCase::noMutation;
    dragLog().info(QStringLiteral("Drag ended with no mutation tile=%1 pinnedDestination=%2 trailingDestination=%3 folderTarget=%4")
                       .arg(logText(world, tile), text(state.pinnedDestinationIndex), text(state.trailingDestinationIndex),
                           text(state.appFolderTargetTileID)));
    return commit;
}

// Adds the candidate stored by the last move event to the dragged tiles. Each refusal returns
// false before anything is written, so a refused press leaves the drag as it was.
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
    // A different tile can stand for an application already in the selection; taking it would put
    // the same bundle in the group twice.
    if (draggedBundleIdentifiers(state, world).contains(*bundle))
        return false;
    state.additionalTileIDs.append(*candidate);
    // The candidate is now one of the dragged tiles, so a second press without a move finds
    // nothing to take. The targets are cleared as well, because a gap shown for a single tile no
    // longer applies to a selection; the next move event looks for a folder or the Trash again.
    state.pickupCandidateTileID.reset();
    clearDropTargets(state);
    return true;
}

} // namespace palvo
