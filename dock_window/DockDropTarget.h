#pragma once

#include "dock_editor/DockDragService.h"
#include "dock_window/DropTracking.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>

class QEvent;
class QMimeData;

namespace palvo {

class TileContainerViewModel;

// The dock window as the destination of drags from other applications: files, folders
// and applications with a list of URLs. It classifies what enters, publishes the pointer
// to the drag service, turns the pointer into a destination from the tile container's
// frames (an application's place in the pinned section, a folder's in the trailing
// section, the application tile that would open dropped files, the tile that springs
// open), keeps the dock's placeholder tile in step with that destination, and on release
// pins the application, adds the folder or opens the files. Main thread only.
class DockDropTarget final : public QObject {
    Q_OBJECT

public:
    explicit DockDropTarget(TileContainerViewModel* container, QObject* parent = nullptr);
    ~DockDropTarget() override;

    // Handles the window's drag enter, move, leave and drop events (true when the event
    // was one of them).
    bool handleDragEvent(QEvent* event);

    // The parts of the handling, in window coordinates, for callers that have no Qt event.
    bool dragEntered(const QList<QUrl>& urls, const QStringList& types, Point cursor);
    bool dragMoved(Point cursor);
    void dragLeft();
    bool dropped();

    // Turns the service's cursor into a destination with the container's current frames.
    void updateOutsideDragTarget();
    // The same for a palette drag: the edit-mode service's palette destination.
    void updatePaletteDropDestination();

private:
    // The dock as a drop sees it now: the shown tiles' frames, the store's sections (the
    // first Trash found) and the tiles after the trailing divider. Needs a container.
    struct DropScene {
        DropTrackingFrames frames;
        DropSections sections;
        std::vector<QString> trailingRun;
    };
    DropScene dropScene() const;
    void updatePlaceholder();
    // A palette item let go over the dock: stored at its destination when it has one.
    bool droppedPalette();

    QPointer<TileContainerViewModel> container_;
    CancellableSet cancellables_;
};

// Whether a shown tile takes dropped files or springs open under a dwelling drag.
DropHitTile dropHitTile(const Tile& tile);

} // namespace palvo
