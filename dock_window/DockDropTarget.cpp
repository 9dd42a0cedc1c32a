/*
 * Turns drag events over the dock window into calls on the shared drag service, and a release into
 * a change to the tile store or files opened with an application. Entry and moves only publish the
 * drag's kind and pointer; the subscriptions made in the constructor then recompute the
 * destination on the main queue, and a changed destination in turn refreshes the placeholder tile.
 * State lives in the shared services, so each step reads it afresh and takes little from its
 * caller. A drop recomputes the destination itself before acting, because queued reactions may not
 * have run yet.
 */
#include "dock_window/DockDropTarget.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_editor/DockEditorPalette.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileContainerViewModel.h"
#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/PointerMonitor.h"
#include "platform/Workspace.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WorkspaceService.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>

namespace palvo {

namespace {

// A function-local static, made on the first call and shared by later ones.
const Logger& dropTargetLog()
{
    static const Logger logger(QStringLiteral("TileDrag"));
    return logger;
}

// Log text only: a local file shows as its path, any other URL in full, joined by commas. An empty
// list gives an empty string.
QString pathsOf(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return paths.join(QStringLiteral(", "));
}

// Tests the variant's alternatives in turn; whatever is neither an application nor a folder counts
// as a document.
OutsideDragKind outsideKind(const DockDragService::Kind& kind)
{
    if (std::holds_alternative<DockDragService::AppDrag>(kind))
        return OutsideDragKind::app;
    if (std::holds_alternative<DockDragService::FolderDrag>(kind))
        return OutsideDragKind::folder;
    return OutsideDragKind::document;
}

// The drag service and the hit testing each have their own section enum. No section stays no
// section, and any value but pinned becomes trailing.
std::optional<DockDropSection> dropSection(std::optional<DockDragService::Section> section)
{
    if (!section)
        return std::nullopt;
    return *section == DockDragService::Section::pinned ? DockDropSection::pinned : DockDropSection::trailing;
}

// The way back from dropSection, so that a computed section can be stored in the service.
std::optional<DockDragService::Section> serviceSection(std::optional<DockDropSection> section)
{
    if (!section)
        return std::nullopt;
    return *section == DockDropSection::pinned ? DockDragService::Section::pinned : DockDragService::Section::trailing;
}

// The bundle identifier of the first store tile with that id when it shows an application.
std::optional<QString> applicationOfTile(const std::optional<QString>& tileID)
{
    if (!tileID)
        return std::nullopt;
    for (const Tile& tile : TileStore::shared().tiles().get()) {
        // The first tile with the id decides: when it is no application, or has no bundle
        // identifier, the search ends there with nothing instead of going on to later tiles.
        if (tile.id != *tileID)
            continue;
        if (const AppTile* app = tile.content.app(); app && !app->bundleIdentifier.isEmpty())
            return app->bundleIdentifier;
        return std::nullopt;
    }
    return std::nullopt;
}

// Opens the files with the application, when the workspace knows where it is.
bool openWithApplication(const QList<QUrl>& urls, const QString& bundleIdentifier)
{
    // The lookup comes first so that a drop on an application that cannot be found is reported as
    // not taken. True means the files were handed over, not that the application opened them.
    if (!Platform::get<Workspace>().urlForApplication(bundleIdentifier)) {
        diagnostic(QStringLiteral("drag drop: no application %1 to open %2").arg(bundleIdentifier, pathsOf(urls)));
        return false;
    }
    WorkspaceService::shared().openDroppedFiles(urls, bundleIdentifier);
    return true;
}

} // namespace

// The id is filled in before anything else, so even a tile that takes nothing can be told apart in
// hit testing. The flags set below depend on the tile's content: an application takes documents
// unless it shows a widget, and a folder springs open only in grid view, an application folder
// only when it also holds at least one application.
DropHitTile dropHitTile(const Tile& tile)
{
    DropHitTile hit;
    hit.id = tile.id;
    // The placeholder stands for what is dragged: it takes no documents and springs
    // nothing open (it is no folder of the dock yet).
    if (tile.id == kDropPreviewTileID)
        return hit;
    if (const AppTile* app = tile.content.app())
        hit.acceptsDocuments = !app->displayedWidget && !app->bundleIdentifier.isEmpty();
    else if (const FolderTile* folder = tile.content.folder())
        hit.springLoads = folder->displayMode == FolderTileDisplayMode::folder && folder->contentViewMode == FolderTileContentViewMode::grid;
    else if (const AppFolderTile* appFolder = tile.content.appFolder())
        hit.springLoads = appFolder->contentViewMode == FolderTileContentViewMode::grid && !appFolder->apps.isEmpty();
    return hit;
}

DockDropTarget::DockDropTarget(TileContainerViewModel* container, QObject* parent)
    : QObject(parent)
    , container_(container)
{
    // The service is shared and may outlive this object, so the reader handed to it below captures
    // nothing.
    DockDragService& drags = DockDragService::shared();
    // The pointer's own buttons where the desktop tells them: while another application
    // runs a drag, it holds the pointer, and this application sees none of its clicks.
    drags.setPressedMouseButtonsReader([] {
        // Two things can be lacking here, the monitor itself or its answer; either way the reader
        // falls through to Qt's own button state.
        if (auto pointer = Platform::find<PointerMonitor>())
            if (const std::optional<unsigned> buttons = pointer->pressedButtons())
                return *buttons;
        // The result is a bit mask in Qt's numbering: left is 1 and right is 2, so both held
        // together read as 3.
        return static_cast<unsigned>(QGuiApplication::mouseButtons().toInt());
    });

    // Tasks posted to the queue are not ended with the subscriptions in cancellables_ and can run
    // after this object is gone. Each one that touches it therefore checks the guard first.
    QPointer<DockDropTarget> guard(this);
    // Publishers tell before they store: the reactions read the new values on the queue.
    drags.cursorLocation().publisher().dropFirst().sink([guard](const std::optional<Point>&) {
        postToMain([guard] {
            if (!guard)
                return;
            guard->updateOutsideDragTarget();
            guard->updatePaletteDropDestination();
        });
    }).storeIn(cancellables_);
    // Whether the drag ended is taken from the published value and carried into the task, while
    // everything else is read from the service when the task runs.
    drags.kind().publisher().dropFirst().sink([guard](const std::optional<DockDragService::Kind>& kind) {
        postToMain([guard, ended = !kind.has_value()] {
            if (!guard)
                return;
            if (ended)
                DockDragService::shared().setDestinationIndex(std::nullopt);
            else
                guard->updateOutsideDragTarget();
            // Needed in both cases: a new kind can change what the placeholder shows even when its
            // section and index stay the same, and an ended drag must take it away.
            guard->updatePlaceholder();
        });
    }).storeIn(cancellables_);
    // Index and section are stored one after the other. Refreshing from the queue lets both land
    // first, so the placeholder is not built from a new index with an old section.
    auto placeholder = [guard](const auto&) {
        postToMain([guard] {
            if (guard)
                guard->updatePlaceholder();
        });
    };
    drags.destinationIndex().publisher().dropFirst().sink(placeholder).storeIn(cancellables_);
    drags.destinationSection().publisher().dropFirst().sink(placeholder).storeIn(cancellables_);
    DockEditModeService& editing = DockEditModeService::shared();
    editing.paletteDrag().publisher().dropFirst().sink([guard](const std::optional<DockEditPaletteDrag>& drag) {
        postToMain([guard, ended = !drag.has_value()] {
            if (!guard)
                return;
            if (ended)
                DockEditModeService::shared().setPaletteDropDestination(std::nullopt);
            else
                guard->updatePaletteDropDestination();
            guard->updatePlaceholder();
        });
    }).storeIn(cancellables_);
    editing.paletteDropDestination().publisher().dropFirst().sink(placeholder).storeIn(cancellables_);
    // This reaction uses the value it is given and reads nothing back from the service, so it
    // needs no trip through the queue.
    drags.springLoadedTileID().publisher().dropFirst().sink([](const std::optional<QString>& tileID) {
        TileDockEditing::shared().setSpringLoadedTileID(tileID);
    }).storeIn(cancellables_);
}

DockDropTarget::~DockDropTarget() = default;

// The return value says only that the event was one of the four drag events. Whether the drag is
// welcome is told to Qt through accept or ignore on the event itself.
bool DockDropTarget::handleDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QMimeData* mime = drag->mimeData();
        // Mime data can be null, and a drag without URLs gives an empty list; both go on to
        // dragEntered, since a palette drag is recognised there without any URL.
        const QList<QUrl> urls = mime && mime->hasUrls() ? mime->urls() : QList<QUrl> {};
        const QStringList types = mime ? mime->formats() : QStringList {};
        const QPointF at = drag->position();
        if (dragEntered(urls, types, Point { at.x(), at.y() })) {
            // The source is told that a copy was made whatever it proposed. A source that offered
            // a move would otherwise have cause to delete the original after the drop.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QPointF at = drag->position();
        if (dragMoved(Point { at.x(), at.y() })) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        dragLeft();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QPointF at = drop->position();
        // The last move may still be queued: the drop lands where the pointer is.
        dragMoved(Point { at.x(), at.y() });
        // Accepted only when something was really stored or opened, so the source learns of a drop
        // that came to nothing.
        if (dropped()) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

// Classification by URLs goes first, and a running palette drag counts only when the URLs give no
// kind. A rejected drag returns false without touching the service.
bool DockDropTarget::dragEntered(const QList<QUrl>& urls, const QStringList& types, Point cursor)
{
    const std::optional<DockDragService::Kind> kind = DockDragService::dragKind(urls);
    const QString typeList = types.join(QStringLiteral(", "));
    if (!kind && DockEditModeService::shared().paletteDrag().get()) {
        diagnostic(QStringLiteral("drag entered: kind=palette urls=%1 pasteboardTypes=%2").arg(pathsOf(urls), typeList));
        // Only the pointer is published: the service's kind stays as it was, and dropped() later
        // takes a missing kind as the sign of a palette drag.
        DockDragService::shared().setCursorLocation(cursor);
        return true;
    }
    if (!kind) {
        diagnostic(QStringLiteral("drag entered: kind=rejected urls=%1 pasteboardTypes=%2").arg(pathsOf(urls), typeList));
        return false;
    }
    diagnostic(QStringLiteral("drag entered: kind=%1 urls=%2 pasteboardTypes=%3")
                   .arg(DockDragService::description(*kind), pathsOf(urls), typeList));
    // Kind and pointer go to the service together; the subscriptions on both then work out the
    // destination and the placeholder.
    DockDragService::shared().updateDrag(*kind, cursor);
    return true;
}

// Without a known drag of either sort the pointer is not stored, so a rejected drag moving over
// the dock sets off no reactions.
bool DockDropTarget::dragMoved(Point cursor)
{
    DockDragService& drags = DockDragService::shared();
    if (!drags.kind().get() && !DockEditModeService::shared().paletteDrag().get())
        return false;
    drags.setCursorLocation(cursor);
    return true;
}

void DockDropTarget::dragLeft()
{
    DockDragService& drags = DockDragService::shared();
    // A drag that leaves may still end on a surface the dock opened for it (the popover
    // of a spring-loaded folder), or anywhere else; Qt tells a drop target nothing more
    // about it. Its place over the dock goes, its kind stays while the button is held,
    // and the release poll ends it when the button comes up. One that comes back is
    // classified again on entry.
    drags.setCursorLocation(std::nullopt);
    // Clearing the pointer first matters: a reaction still queued from an earlier move reads the
    // service when it runs, finds no pointer and cannot bring the old destination back.
    drags.setDestinationIndex(std::nullopt);
    drags.setDestinationSection(std::nullopt);
    drags.setDocumentTargetTileID(std::nullopt);
    // A dwell still running ends; a folder already sprung open stays open.
    drags.updateSpringLoadCandidate(std::nullopt);
    // Both conditions are needed to wait for the release. With no kind, as for a palette drag, or
    // with the button already up, there is nothing to poll for and the drag ends at once.
    if (drags.kind().get() && drags.isLeftButtonHeld())
        drags.startMouseReleasePolling();
    else
        drags.endDrag();
    // A palette drag stays known, so that it can come back; only its destination goes.
    if (DockEditModeService::shared().paletteDropDestination().get())
        DockEditModeService::shared().setPaletteDropDestination(std::nullopt);
}

bool DockDropTarget::dropped()
{
    DockDragService& drags = DockDragService::shared();
    // Destinations follow the cursor on the queue; the drop reads the latest.
    updateOutsideDragTarget();
    // Kind, index, targets and source are copied out before the store changes or the drag ends,
    // since either may alter what the service holds.
    const std::optional<DockDragService::Kind> kind = drags.kind().get();
    // A palette drag has its own destination in the edit-mode service, so the code below, which
    // works from the kind, does not apply to it.
    if (!kind)
        return droppedPalette();
    const std::optional<int> index = drags.destinationIndex().get();
    const std::optional<QString> documentTarget = drags.documentTargetTileID().get();
    diagnostic(QStringLiteral("drag drop: kind=%1 destinationIndex=%2 documentTargetTileID=%3")
                   .arg(DockDragService::description(*kind), index ? QString::number(*index) : QStringLiteral("nil"),
                       documentTarget.value_or(QStringLiteral("nil"))));
    const std::optional<QString> sourceFolder = drags.sourceFolderTileID().get();
    const std::optional<QString> sourceBundle = drags.sourceFolderBundleIdentifier().get();

    TileStore& store = TileStore::shared();
    // Stays false on every path that stores or opens nothing, for example an application let go
    // where there is no index.
    bool taken = false;
    if (const auto* app = std::get_if<DockDragService::AppDrag>(&*kind)) {
        if (index) {
            // Pinned first: an application leaves its folder only once it stands pinned.
            taken = store.pinAppAtIndex(app->tile.bundleIdentifier, *index);
            // The folder is touched only if pinning worked and the application dragged is the one
            // recorded as taken from it.
            if (taken && sourceFolder && sourceBundle && *sourceBundle == app->tile.bundleIdentifier) {
                // Looks at the store as it stands after pinning, in case the application has
                // already left the folder.
                const bool stillInFolder = std::any_of(store.tiles().get().begin(), store.tiles().get().end(), [&](const Tile& tile) {
                    const AppFolderTile* folder = tile.content.appFolder();
                    return tile.id == *sourceFolder && folder && folder->appBundleIdentifiers().contains(*sourceBundle);
                });
                if (stillInFolder)
                    store.removeAppFromFolder(*sourceFolder, *sourceBundle);
            }
        }
    } else if (const auto* folder = std::get_if<DockDragService::FolderDrag>(&*kind)) {
        // An application tile under the pointer wins over an index: the folder is opened with it,
        // not added to the dock. If that application cannot be found the drop fails; it does not
        // fall back to adding the folder.
        if (const std::optional<QString> application = applicationOfTile(documentTarget)) {
            taken = openWithApplication({ folder->url }, *application);
        } else if (index) {
            TrailingTileItem item;
            // A fresh UUID for each drop, so the same folder dropped twice makes two items with
            // different ids.
            item.id = QStringLiteral("custom-folder:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            item.kind = TrailingTileItemKind::folder;
            item.folderURL = folder->url;
            item.folderDisplayName = folder->tile.displayName;
            item.folderDisplayMode = FolderTileDisplayMode::contents;
            item.folderContentViewMode = FolderTileContentViewMode::grid;
            item.folderSortMode = FolderTileSortMode::dateAdded;
            store.insertTrailingItem(item, *index);
            taken = true;
        }
    } else if (const auto* documents = std::get_if<DockDragService::DocumentDrag>(&*kind)) {
        // Documents have no place of their own in the dock, so an index is not looked at: let go
        // between tiles, they are not taken.
        if (const std::optional<QString> application = applicationOfTile(documentTarget))
            taken = openWithApplication(documents->urls, *application);
    }
    // Reached whether or not the drop was taken, so a failed drop does not leave a drag behind.
    // The ended kind then clears the index and the placeholder through the subscription.
    drags.endDrag();
    return taken;
}

// Gathers a snapshot from three sources: frames from the container's layout, section contents from
// the store, and the run after the divider from the tiles as laid out.
DockDropTarget::DropScene DockDropTarget::dropScene() const
{
    DropScene scene;
    const TileContainerStructure& structure = container_->structure();
    const DockShownTiles& shown = DockTileFeed::shared().shown().get();
    std::vector<DropHitTile> hits;
    hits.reserve(structure.tiles.size());
    for (const DockLayoutTile& layoutTile : structure.tiles) {
        const Tile* tile = shown.tile(layoutTile);
        // A laid-out tile with no shown tile behind it still gets an entry, with its id and both
        // flags off. The hits thus stay one for one with the structure's tiles, in the same order.
        hits.push_back(tile ? dropHitTile(*tile) : DropHitTile { layoutTile.id, {}, false, false });
    }
    scene.frames = dropTrackingFrames(structure, container_->layout(), DockLayoutService::shared().tileCanvasFrame().get(), hits);

    const TileStore& store = TileStore::shared();
    DropSections& sections = scene.sections;
    // Section contents come from the store, while the placeholder is handed to the tile feed; a
    // drop index is applied to the store's lists.
    for (const Tile& tile : store.pinnedTiles())
        sections.pinned.push_back(tile.id);
    // Here -1 means no Trash found yet. With trailing tiles folder, Trash, folder the index
    // becomes 1; with three tiles and no Trash it becomes 3, just past the last.
    sections.trashIndex = -1;
    for (const Tile& tile : store.trailingTiles()) {
        if (sections.trashIndex < 0 && tile.content.is(TileContent::Case::trash))
            sections.trashIndex = static_cast<int>(sections.trailing.size());
        sections.trailing.push_back(tile.id);
    }
    if (sections.trashIndex < 0)
        sections.trashIndex = static_cast<int>(sections.trailing.size());
    // The flag is raised after the tile is looked at, so the divider itself stays out: a, divider,
    // b, c gives b, c. With no divider the run is empty.
    bool afterDivider = false;
    for (const DockLayoutTile& tile : structure.tiles) {
        if (afterDivider)
            scene.trailingRun.push_back(tile.id);
        afterDivider = afterDivider || tile.id == kTrailingDividerID;
    }
    return scene;
}

// Works from the service's present state alone, so it can run for each queued move and once more
// at the drop, and the last run decides.
void DockDropTarget::updateOutsideDragTarget()
{
    DockDragService& drags = DockDragService::shared();
    const std::optional<Point> cursor = drags.cursorLocation().get();
    const std::optional<DockDragService::Kind> kind = drags.kind().get();
    // With no pointer, no kind or no container there is nothing to hit-test, and a destination
    // kept from before would misplace the drop. The container is checked here because dropScene
    // uses it unchecked.
    if (!cursor || !kind || !container_) {
        drags.setDestinationIndex(std::nullopt);
        drags.setDestinationSection(std::nullopt);
        drags.setDocumentTargetTileID(std::nullopt);
        return;
    }

    const DropScene scene = dropScene();
    const OutsideDragKind dragKind = outsideKind(*kind);
    const OutsideDragTarget target = outsideDragTarget(dragKind, scene.frames, scene.sections, scene.trailingRun, *cursor,
        TileDockEditing::shared().isEditModeActive().get());

    // Computed values are stored only when they change; the fields an application or a
    // folder outside every region does not use are cleared.
    const std::optional<DockDropSection> previousSection = dropSection(drags.destinationSection().get());
    // Compares before anything is stored, so the log line can show the index being replaced. Two
    // missing indexes count as equal.
    if (target.destinationIndex != drags.destinationIndex().get() || target.destinationSection != previousSection) {
        dropTargetLog().debug(QStringLiteral("Drag destination updated sourceTileID=%1 section=%2 index=%3 previous=%4")
                            .arg(kDropPreviewTileID,
                                target.destinationSection ? (*target.destinationSection == DockDropSection::pinned ? QStringLiteral("pinned") : QStringLiteral("trailing")) : QStringLiteral("nil"),
                                target.destinationIndex ? QString::number(*target.destinationIndex) : QStringLiteral("nil"),
                                drags.destinationIndex().get() ? QString::number(*drags.destinationIndex().get()) : QStringLiteral("nil")));
    }
    // Going from 2 to 3 is stored and 2 to 2 is not, which spares a placeholder refresh for every
    // small move. A missing index is written even if none was set.
    if (!target.destinationIndex || target.destinationIndex != drags.destinationIndex().get())
        drags.setDestinationIndex(target.destinationIndex);
    if (!target.destinationSection || target.destinationSection != previousSection)
        drags.setDestinationSection(serviceSection(target.destinationSection));
    // An application drag opens nothing with other tiles, so its document target is left alone.
    if (dragKind != OutsideDragKind::app && target.documentTargetTileID != drags.documentTargetTileID().get())
        drags.setDocumentTargetTileID(target.documentTargetTileID);
    // Passed on at every update, changed or not, and with no candidate once the pointer has left
    // the tile.
    if (dragKind != OutsideDragKind::app)
        drags.updateSpringLoadCandidate(target.springLoadCandidateTileID);
}

// Takes no arguments and rebuilds the placeholder from the services, so any of the subscriptions
// can call it. Each path ends by setting the placeholder or clearing it.
void DockDropTarget::updatePlaceholder()
{
    DockDragService& drags = DockDragService::shared();
    const std::optional<DockDragService::Kind> kind = drags.kind().get();
    const std::optional<DockDropSection> section = dropSection(drags.destinationSection().get());
    const std::optional<int> index = drags.destinationIndex().get();
    if (!kind) {
        // A palette drag shows the item it would add where it would land.
        const std::optional<DockEditPaletteDrag> palette = DockEditModeService::shared().paletteDrag().get();
        const std::optional<DockEditDropDestination> destination = DockEditModeService::shared().paletteDropDestination().get();
        // A palette drag still under way but off the dock has no destination, and its placeholder
        // goes until it comes back.
        if (!palette || !destination) {
            DockTileFeed::shared().setDropPlaceholder(std::nullopt);
            return;
        }
        const DockDropSection paletteSection = destination->section == DockEditDropSection::pinned ? DockDropSection::pinned : DockDropSection::trailing;
        DockTileFeed::shared().setDropPlaceholder(DockTileFeed::DropPlaceholder { paletteSection, destination->index, paletteDragPreviewTile(*palette) });
        return;
    }
    // All three must hold: a section, an index, and a kind that shows a placeholder in that
    // section. Documents must be turned away here, because the code below handles only
    // applications and folders.
    if (!section || !index || !showsPlaceholder(outsideKind(*kind), *section)) {
        DockTileFeed::shared().setDropPlaceholder(std::nullopt);
        return;
    }
    // The placeholder shows what is dragged: an application's icon, a folder's own icon
    // (not the stack of its items the dropped tile may show later).
    const auto placeholderContent = [](const DockDragService::Kind& dragged) {
        if (const auto* app = std::get_if<DockDragService::AppDrag>(&dragged))
            return TileContent(app->tile);
        // std::get throws for any other kind, which is why the check above has to come first. The
        // tile is copied, so the display mode changed here does not reach the dragged one.
        FolderTile folder = std::get<DockDragService::FolderDrag>(dragged).tile;
        folder.displayMode = FolderTileDisplayMode::folder;
        return TileContent(folder);
    };
    // Carries the id that dropHitTile looks for, so when the placeholder is hit-tested under the
    // pointer it neither takes files nor springs open.
    Tile tile { kDropPreviewTileID, placeholderContent(*kind) };
    DockTileFeed::shared().setDropPlaceholder(DockTileFeed::DropPlaceholder { *section, *index, std::move(tile) });
}

} // namespace palvo
