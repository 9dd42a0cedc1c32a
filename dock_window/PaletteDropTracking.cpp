/*
 * Turns the cursor of a palette drag into a place in the dock and, on release, into a stored tile.
 * A pure function maps a position along the main axis to a section and index;
 * updatePaletteDropDestination feeds it the shared drag and cursor and publishes the result in
 * DockEditModeService. droppedPalette runs that update once more, inserts into TileStore at the
 * published place and then clears the shared drag state.
 */
#include "dock_window/PaletteDropTracking.h"

#include "dock_editor/DockEditorPalette.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockDropTarget.h"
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

const Logger& paletteDropLog()
{
    static const Logger logger(QStringLiteral("TileDrag"));
    return logger;
}

QString dropSectionName(DockEditDropSection section) { return section == DockEditDropSection::pinned ? QStringLiteral("pinned") : QStringLiteral("trailing"); }

} // namespace

void DockDropTarget::updatePaletteDropDestination()
{
    DockEditModeService& editing = DockEditModeService::shared();
    const std::optional<DockEditPaletteDrag> drag = editing.paletteDrag().get();
    const std::optional<Point> cursor = DockDragService::shared().cursorLocation().get();
    // With no drag, cursor or container, the last published destination stays as it is rather than
    // being cleared.
    if (!drag || !cursor || !container_)
        return;

    const DropScene scene = dropScene();
    const double position = mainCoordinate(*cursor, scene.frames.edge);
    // An item that has no trailing form gives no value here, which limits its drag to the pinned
    // region.
    const bool mayDropInTrailing = paletteTrailingItem(drag->item, drag->widgetSpan).has_value();
    const std::optional<DockEditDropDestination> destination = paletteDropDestination(scene.frames, scene.sections, scene.trailingRun, position, mayDropInTrailing);
    const std::optional<DockEditDropDestination> previous = editing.paletteDropDestination().get();
    // Moves within one slot end here without a log line or a write. Leaving both regions differs
    // from a previous destination, so it goes on to publish an empty one.
    if (destination == previous)
        return;
    if (destination)
        paletteDropLog().debug(QStringLiteral("Drag destination updated sourceTileID=%1 section=%2 index=%3 previous=%4")
                            .arg(paletteDragPreviewTile(*drag).id, dropSectionName(destination->section), QString::number(destination->index),
                                previous ? QString::number(previous->index) : QStringLiteral("nil")));
    editing.setPaletteDropDestination(destination);
}

bool DockDropTarget::droppedPalette()
{
    DockEditModeService& editing = DockEditModeService::shared();
    const std::optional<DockEditPaletteDrag> drag = editing.paletteDrag().get();
    if (!drag)
        return false;
    // Recomputed so that the drop follows the cursor's latest location, not the one of the last
    // tracked move.
    updatePaletteDropDestination();
    const std::optional<DockEditDropDestination> destination = editing.paletteDropDestination().get();
    // Without a destination the drag stays known: it may still be let go over the dock.
    if (!destination)
        return false;
    bool taken = false;
    TileStore& store = TileStore::shared();
    if (destination->section == DockEditDropSection::trailing) {
        // If no trailing item can be made, nothing is stored and the result is false, yet the drag
        // still ends below.
        if (const std::optional<TrailingTileItem> item = paletteTrailingItem(drag->item, drag->widgetSpan)) {
            store.insertTrailingItem(*item, destination->index);
            taken = true;
        }
    } else {
        store.insertPinnedItem(palettePinnedItem(drag->item, drag->widgetSpan), destination->index);
        taken = true;
    }
    // The drag goes first: an update that runs during the next two writes then finds none and
    // cannot publish a destination again.
    editing.setPaletteDrag(std::nullopt);
    editing.setPaletteDropDestination(std::nullopt);
    DockDragService::shared().setCursorLocation(std::nullopt);
    return taken;
}

} // namespace palvo
