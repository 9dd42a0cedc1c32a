import QtQuick
import QtQuick.Controls

// One cell of the launchpad's grid: the entry's card; a click opens it, a press moving
// 6 points drags it.
Item {
    id: cell
    // The overlay's view model, the item the pointer is measured in, and the text colour.
    required property QtObject vm
    required property Item overlay
    required property color primary
    required property var modelData
    readonly property bool isDragged: modelData.layoutItemID === vm.draggedItemID
    readonly property bool isMergeTarget: modelData.layoutItemID === vm.mergeTargetItemID
    readonly property point offset: vm.dragOffset(modelData.layoutItemID, vm.dragRevision)
    objectName: "cell:" + modelData.entryID
    width: vm.cellSide
    height: vm.cellSide
    opacity: isDragged ? 0.18 : 1
    scale: isMergeTarget ? 1.08 : 1
    Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
    transform: Translate {
        x: cell.offset.x
        y: cell.offset.y
        Behavior on x { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
    }
    LaunchpadAppCard {
        visible: !cell.modelData.isFolder
        entry: cell.modelData
        cellSide: vm.cellSide
        iconSide: vm.iconSide
        spacing: vm.cardSpacing
        labelFontSize: vm.labelFontSize
        primary: cell.primary
    }
    Loader {
        active: cell.modelData.isFolder
        sourceComponent: LaunchpadFolderCard {
            entry: cell.modelData
            cellSide: vm.cellSide
            tileSide: vm.iconSide
            spacing: vm.cardSpacing
            labelFontSize: vm.labelFontSize
            inset: vm.folderInset
            innerPadding: vm.folderInnerPadding
            gap: vm.folderGap
            miniatureSide: vm.folderMiniatureSide
            cornerRadius: vm.folderCornerRadius
            primary: cell.primary
        }
    }
    MouseArea {
        id: press
        property point start
        property bool dragging: false
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // Once dragging, the pages' swipe must not take the pointer away.
        preventStealing: dragging
        function scrollOffset() {
            const view = cell.GridView.view
            return view ? view.contentY + view.topMargin : 0
        }
        onPressed: (mouse) => {
            dragging = false
            if (mouse.button === Qt.RightButton) {
                const items = vm.contextMenuItems(cell.modelData.entryID)
                if (items.length > 0) {
                    cellMenu.items = items
                    cellMenu.popup()
                }
                return
            }
            start = mapToItem(cell.overlay, mouse.x, mouse.y)
        }
        onPositionChanged: (mouse) => {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            const p = mapToItem(cell.overlay, mouse.x, mouse.y)
            if (!dragging && Math.hypot(p.x - start.x, p.y - start.y) >= 6)
                dragging = true
            if (dragging)
                vm.handleDragChanged(cell.modelData.layoutItemID, p.x, p.y, scrollOffset())
        }
        onReleased: (mouse) => {
            if (mouse.button !== Qt.LeftButton)
                return
            if (dragging)
                vm.handleDragEnded(cell.modelData.layoutItemID)
            else
                vm.openEntry(cell.modelData.entryID)
            dragging = false
        }
        onCanceled: {
            if (dragging)
                vm.handleDragEnded(cell.modelData.layoutItemID)
            dragging = false
        }
    }
    Menu {
        id: cellMenu
        objectName: "cellMenu"
        property var items: []
        Repeater {
            model: cellMenu.items
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                palette.windowText: modelData.destructive ? "#d0302a" : undefined
                onTriggered: vm.performContextCommand(cell.modelData.entryID, modelData.command)
            }
        }
    }
}
