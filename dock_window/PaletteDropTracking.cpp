#include "dock_window/PaletteDropTracking.h"

#include "dock_editor/DockEditorPalette.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockDropTarget.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileContainerViewModel.h"
#include "foundation/Log.h"

namespace palvo {

std::optional<DockEditDropDestination> paletteDropDestination(const DropTrackingFrames& frames, const DropSections& sections,
    std::span<const QString> trailingRun, double position, bool mayDropInTrailing)
{
    if (isInPinnedRegion(frames, position))
        return DockEditDropDestination { DockEditDropSection::pinned, dropIndex(sections.pinned, frames.extents, position) };
    if (mayDropInTrailing && isInTrailingRegion(frames, trailingRun, position))
        return DockEditDropDestination { DockEditDropSection::trailing, dropIndex(sections.trailing, frames.extents, position) };
    return std::nullopt;
}

namespace {

const Logger& dragLog()
{
    static const Logger logger(QStringLiteral("TileDrag"));
    return logger;
}

QString sectionName(DockEditDropSection section) { return section == DockEditDropSection::pinned ? QStringLiteral("pinned") : QStringLiteral("trailing"); }

} // namespace

void DockDropTarget::updatePaletteDropDestination()
{
    DockEditModeService& editing = DockEditModeService::shared();
    const std::optional<DockEditPaletteDrag> drag = editing.paletteDrag().get();
    const std::optional<Point> cursor = DockDragService::shared().cursorLocation().get();
    if (!drag || !cursor || !container_)
        return;

    const TileContainerStructure& structure = container_->structure();
    const DockShownTiles& shown = DockTileFeed::shared().shown().get();
    std::vector<DropHitTile> hits;
    hits.reserve(structure.tiles.size());
    for (const DockLayoutTile& layoutTile : structure.tiles) {
        const Tile* tile = shown.tile(layoutTile);
        hits.push_back(tile ? dropHitTile(*tile) : DropHitTile { layoutTile.id, {}, false, false });
    }
    const DropTrackingFrames frames = dropTrackingFrames(structure, container_->layout(), DockLayoutService::shared().tileCanvasFrame().get(), hits);
    DropSections sections;
    const TileStore& store = TileStore::shared();
    for (const Tile& tile : store.pinnedTiles())
        sections.pinned.push_back(tile.id);
    for (const Tile& tile : store.trailingTiles())
        sections.trailing.push_back(tile.id);
    sections.trashIndex = static_cast<int>(sections.trailing.size());
    std::vector<QString> trailingRun;
    bool afterDivider = false;
    for (const DockLayoutTile& tile : structure.tiles) {
        if (afterDivider)
            trailingRun.push_back(tile.id);
        afterDivider = afterDivider || tile.id == kTrailingDividerID;
    }

    const double position = mainCoordinate(*cursor, frames.edge);
    const bool mayDropInTrailing = paletteTrailingItem(drag->item, drag->widgetSpan).has_value();
    const std::optional<DockEditDropDestination> destination = paletteDropDestination(frames, sections, trailingRun, position, mayDropInTrailing);
    const std::optional<DockEditDropDestination> previous = editing.paletteDropDestination().get();
    if (destination == previous)
        return;
    if (destination)
        dragLog().debug(QStringLiteral("Drag destination updated sourceTileID=%1 section=%2 index=%3 previous=%4")
                            .arg(paletteDragPreviewTile(*drag).id, sectionName(destination->section), QString::number(destination->index),
                                previous ? QString::number(previous->index) : QStringLiteral("nil")));
    editing.setPaletteDropDestination(destination);
}

bool DockDropTarget::droppedPalette()
{
    DockEditModeService& editing = DockEditModeService::shared();
    const std::optional<DockEditPaletteDrag> drag = editing.paletteDrag().get();
    if (!drag)
        return false;
    updatePaletteDropDestination();
    const std::optional<DockEditDropDestination> destination = editing.paletteDropDestination().get();
    // Without a destination the drag stays known: it may still be let go over the dock.
    if (!destination)
        return false;
    bool taken = false;
    TileStore& store = TileStore::shared();
    if (destination->section == DockEditDropSection::trailing) {
        if (const std::optional<TrailingTileItem> item = paletteTrailingItem(drag->item, drag->widgetSpan)) {
            store.insertTrailingItem(*item, destination->index);
            taken = true;
        }
    } else {
        store.insertPinnedItem(palettePinnedItem(drag->item, drag->widgetSpan), destination->index);
        taken = true;
    }
    editing.setPaletteDrag(std::nullopt);
    editing.setPaletteDropDestination(std::nullopt);
    DockDragService::shared().setCursorLocation(std::nullopt);
    return taken;
}

} // namespace palvo
