/*
 * Turns the position of a drag from outside into a landing place in the dock. dropTrackingFrames
 * first moves the laid-out tiles into the pointer's coordinates; the region tests and dropIndex
 * then work on one axis, while the document and spring-load tests use whole frames.
 * outsideDragTarget combines them according to what is dragged. Nothing is kept between calls, so
 * the frames must be built again after the layout or the canvas moves.
 */
#include "dock_window/DropTracking.h"

#include <algorithm>

namespace palvo {

namespace {

std::optional<AxisExtent> extent(const DropTrackingFrames& frames, const QString& id)
{
    auto found = frames.extents.constFind(id);
    if (found == frames.extents.constEnd())
        return std::nullopt;
    return *found;
}

// The topmost shown tile whose whole frame holds the point.
const DropHitTile* tileUnder(const DropTrackingFrames& frames, Point point)
{
    // Tiles are in display order, so walking backwards meets the topmost one first. The returned
    // pointer refers into `frames` and is valid only as long as its tiles are.
    for (auto it = frames.tiles.rbegin(); it != frames.tiles.rend(); ++it)
        if (it->frame.contains(point))
            return &*it;
    return nullptr;
}

} // namespace

DropTrackingFrames dropTrackingFrames(const TileContainerStructure& structure, const TileContainerLayout& layout,
    const Rect& canvasFrame, std::span<const DropHitTile> hitInfo)
{
    DropTrackingFrames frames;
    frames.edge = structure.metrics.edge;
    const bool vertical = structure.metrics.vertical();
    frames.canvasStart = vertical ? canvasFrame.minY() : canvasFrame.minX();
    // Structure and layout are paired by index; the shorter one sets the count, so neither is read
    // past its end.
    const size_t count = std::min(structure.tiles.size(), layout.frames.size());
    frames.extents.reserve(static_cast<qsizetype>(count));
    frames.tiles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Rect frame = layout.frames[i].frame.offsetBy(canvasFrame.x(), canvasFrame.y());
        const QString& id = structure.tiles[i].id;
        // A repeated id keeps its first extent, yet each repeat still gets its own entry in
        // `tiles` for the hit tests.
        if (!frames.extents.contains(id))
            frames.extents.insert(id, vertical ? AxisExtent { frame.minY(), frame.height() } : AxisExtent { frame.minX(), frame.width() });
        DropHitTile tile;
        tile.id = id;
        tile.frame = frame;
        // The hit info counts only if the same id stands at the same index. Otherwise both flags
        // stay false and the tile takes no documents and does not spring open. Its frame always
        // comes from the layout.
        if (i < hitInfo.size() && hitInfo[i].id == id) {
            tile.acceptsDocuments = hitInfo[i].acceptsDocuments;
            tile.springLoads = hitInfo[i].springLoads;
        }
        frames.tiles.push_back(std::move(tile));
    }
    return frames;
}

double mainCoordinate(Point point, ResolvedDockWindowPosition edge) { return isVerticalEdge(edge) ? point.y : point.x; }

bool isInPinnedRegion(const DropTrackingFrames& frames, double position)
{
    // The running divider comes first when both are shown, which ends the pinned region before the
    // running tiles.
    std::optional<AxisExtent> divider = extent(frames, kRunningDividerID);
    if (!divider)
        divider = extent(frames, kTrailingDividerID);
    if (!divider)
        return false;
    // Without the Finder the pinned section starts at the canvas: it stays reachable.
    const std::optional<AxisExtent> finder = extent(frames, kFinderTileID);
    // With a Finder tile from 0 to 50 and a divider starting at 300, positions 50 to 300 count,
    // both ends included.
    const double start = finder ? finder->end() : frames.canvasStart;
    return position >= start && position <= divider->start;
}

bool isInTrailingRegion(const DropTrackingFrames& frames, std::span<const QString> trailingRun, double position)
{
    const std::optional<AxisExtent> divider = extent(frames, kTrailingDividerID);
    if (!divider || trailingRun.empty())
        return false;
    // The end comes from the last tile of the run as shown, so a placeholder standing last extends
    // the region.
    const std::optional<AxisExtent> last = extent(frames, trailingRun.back());
    if (!last)
        return false;
    return position >= divider->end() && position <= last->end();
}

int dropIndex(std::span<const QString> ids, const QHash<QString, AxisExtent>& extents, double position)
{
    // With midpoints at 25, 75 and 125, position 60 gives 1 and position 75 gives 2. Frames whose
    // ids are not in `ids` have no influence on the index. The ids are expected in order along the
    // axis, as the first match ends the search.
    for (size_t i = 0; i < ids.size(); ++i) {
        auto found = extents.constFind(ids[i]);
        if (found != extents.constEnd() && position < found->midpoint())
            return static_cast<int>(i);
    }
    return static_cast<int>(ids.size());
}

std::optional<QString> documentTargetTileID(const DropTrackingFrames& frames, Point point, bool editModeActive)
{
    if (editModeActive)
        return std::nullopt;
    const DropHitTile* tile = tileUnder(frames, point);
    if (!tile || !tile->acceptsDocuments)
        return std::nullopt;
    return tile->id;
}

std::optional<QString> springLoadTargetTileID(const DropTrackingFrames& frames, Point point, bool editModeActive)
{
    if (editModeActive)
        return std::nullopt;
    // Only the topmost tile is asked: if it does not spring open, a tile beneath it that does is
    // not considered.
    const DropHitTile* tile = tileUnder(frames, point);
    if (!tile || !tile->springLoads)
        return std::nullopt;
    return tile->id;
}

OutsideDragTarget outsideDragTarget(OutsideDragKind kind, const DropTrackingFrames& frames, const DropSections& sections,
    std::span<const QString> trailingRun, Point cursor, bool editModeActive)
{
    // Fields left empty mean that the drag has no such target; a cursor outside the matching
    // region leaves index and section empty together.
    OutsideDragTarget target;
    const double p = mainCoordinate(cursor, frames.edge);
    switch (kind) {
    case OutsideDragKind::app:
        // Edit mode plays no part for applications; only the position along the axis decides.
        if (isInPinnedRegion(frames, p)) {
            target.destinationIndex = dropIndex(sections.pinned, frames.extents, p);
            target.destinationSection = DockDropSection::pinned;
        }
        break;
    case OutsideDragKind::folder:
        target.springLoadCandidateTileID = springLoadTargetTileID(frames, cursor, editModeActive);
        // A tile that takes the folder as a document wins over insertion, so no index is set along
        // with it. In edit mode this test finds nothing and the folder can only be inserted.
        if (auto document = documentTargetTileID(frames, cursor, editModeActive)) {
            target.documentTargetTileID = std::move(document);
            break;
        }
        // The index is capped at the Trash's own: with the Trash at 2, a drop index of 3 becomes
        // 2, which inserts the folder just before it.
        if (isInTrailingRegion(frames, trailingRun, p)) {
            // A folder never lands after the Trash.
            target.destinationIndex = std::min(dropIndex(sections.trailing, frames.extents, p), sections.trashIndex);
            target.destinationSection = DockDropSection::trailing;
        }
        break;
    // Documents are never inserted between tiles, so index and section stay empty.
    case OutsideDragKind::document:
        target.documentTargetTileID = documentTargetTileID(frames, cursor, editModeActive);
        target.springLoadCandidateTileID = springLoadTargetTileID(frames, cursor, editModeActive);
        break;
    }
    return target;
}

bool showsPlaceholder(OutsideDragKind kind, DockDropSection section)
{
    // These are the two pairs of kind and section that outsideDragTarget can produce; a document
    // never shows a placeholder.
    return (kind == OutsideDragKind::app && section == DockDropSection::pinned)
        || (kind == OutsideDragKind::folder && section == DockDropSection::trailing);
}

} // namespace palvo
