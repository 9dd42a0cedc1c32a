import QtQuick
import Palvo.Tiles
import Palvo.Symbols

// One cell of a folder popover: an item's picture and name, or the "Open in <file manager>"
// action. Hovering selects it, a click opens it, a secondary click shows its menu, a
// drag takes it out of the popover, and a drag resting on a subfolder opens it.
Item {
    id: cell

    required property var item
    required property FolderPopoverViewModel content
    required property FolderPopoverPresenter presenter

    objectName: "cell:" + item.title

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: cell.content.springLoadingItemID === cell.item.id ? Qt.rgba(1, 1, 1, 0.22)
             : (cell.content.selectedItemID === cell.item.id ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
    }

    Column {
        x: 6
        y: 8
        width: parent.width - 12
        spacing: 8
        Item {
            width: parent.width
            height: 112
            Image {
                visible: !cell.item.isAction
                anchors.centerIn: parent
                width: 112
                height: 112
                source: cell.item.isAction ? "" : cell.item.source
                sourceSize: Qt.size(224, 224)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            // The action's symbol: an arrow leaving a circle.
            Rectangle {
                visible: cell.item.isAction
                anchors.centerIn: parent
                width: 72
                height: 72
                radius: 36
                color: "transparent"
                border.color: "white"
                border.width: 2
                SymbolImage { anchors.centerIn: parent; width: 30; height: 30; symbol: "arrow.up.forward"; color: "white" }
            }
        }
        Text {
            width: parent.width
            text: cell.item.title
            color: "white"
            font.pixelSize: 12
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignHCenter
        }
    }

    HoverHandler { onHoveredChanged: cell.content.hoverChanged(hovered, cell.item.id) }
    TapHandler { onTapped: cell.content.activate(cell.item.id) }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: cell.content.showContextMenu(cell.item.id, cell.mapToGlobal(point.position.x, point.position.y))
    }
    DragHandler {
        enabled: !cell.item.isAction
        target: null
        onActiveChanged: if (active) FolderSurfaceHost.startItemDrag(cell.presenter, cell.item.id)
    }
    DropArea {
        enabled: cell.item.isFolder
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: cell.content.beginSpringLoad(cell.item.id)
        onExited: cell.content.cancelSpringLoad(cell.item.id)
        onDropped: (drop) => { cell.content.drop(drop.urls, cell.item.id); drop.accept(Qt.MoveAction) }
    }
}
