pragma ComponentBehavior: Bound
import QtQuick
import Palvo.AppFolders

// One application of the folder's grid: its icon at the cell's frame. A click opens the
// application; outside reorder mode the icon can be dragged out of the folder and takes
// dropped files; in reorder mode a drag moves it inside the folder.
Item {
    id: cell

    required property AppFolderPopoverViewModel viewModel
    required property Item gridSpace
    required property int index
    readonly property var modelData: viewModel.cells[index] ?? ({ bundleIdentifier: "", frame: Qt.rect(0, 0, 0, 0), inset: 0, opacity: 0, iconSource: "" })

    objectName: "cell:" + modelData.bundleIdentifier
    x: modelData.frame.x
    y: modelData.frame.y
    width: modelData.frame.width
    height: modelData.frame.height

    // Cells glide to their places while a reorder drag changes the order.
    Behavior on x { enabled: cell.viewModel.isReorderMode; SpringAnimation { spring: 5; damping: 0.5 } }
    Behavior on y { enabled: cell.viewModel.isReorderMode; SpringAnimation { spring: 5; damping: 0.5 } }


    Image {
        objectName: "icon"
        x: -cell.modelData.inset
        y: -cell.modelData.inset
        width: cell.width + 2 * cell.modelData.inset
        height: cell.height + 2 * cell.modelData.inset
        source: cell.modelData.iconSource
        sourceSize: Qt.size(192, 192)
        fillMode: Image.PreserveAspectFit
        opacity: cell.modelData.opacity
        smooth: true
        mipmap: true
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onTapped: (eventPoint, button) => {
            if (button === Qt.RightButton || (eventPoint.modifiers & Qt.ControlModifier))
                cell.viewModel.showItemMenu(cell.index, cell.mapToGlobal(eventPoint.position.x, eventPoint.position.y), eventPoint.modifiers)
            else
                cell.viewModel.openApp(cell.index)
        }
    }

    // Reorder mode: a drag moves the application inside the folder.
    DragHandler {
        id: reorderDrag
        objectName: "reorderDrag"
        enabled: cell.viewModel.isReorderMode
        target: null
        dragThreshold: cell.viewModel.reorderDragThreshold
        onCentroidChanged: if (active) { const p = cell.mapToItem(cell.gridSpace, centroid.position); cell.viewModel.updateReorderDrag(cell.index, p.x, p.y) }
        onActiveChanged: if (!active) cell.viewModel.endReorderDrag(cell.index)
    }

    // Outside reorder mode: the icon leaves the folder as the application's URL.
    Item {
        id: dragProxy
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    }
    DragHandler {
        id: dragOut
        objectName: "dragOut"
        enabled: !cell.viewModel.isReorderMode
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (!active)
                return
            const url = cell.viewModel.beginDragOut(cell.index)
            dragProxy.Drag.mimeData = url !== "" ? { "text/uri-list": url } : {}
            dragProxy.Drag.active = true
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: (drag) => drag.accepted = cell.viewModel.acceptsDrop(drag.urls)
        onDropped: (drop) => { cell.viewModel.dropFiles(cell.index, drop.urls); drop.accept(Qt.CopyAction) }
    }
}
