pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Palvo.InputShape
import Palvo.Tiles
import Palvo.Symbols

// The popover of a folder tile: a header with the shown folder's name (and a back
// button below the tile's folder), then the grid of its items with "Open in <file manager>" as
// the last cell, or a message for an empty or unreadable folder. The dock has one such
// window, pointed at the presenter of the tile whose popover shows.
Window {
    id: window

    property FolderPopoverPresenter presenter: null
    readonly property FolderPopoverViewModel content: presenter ? presenter.content : null

    objectName: "folderPopover"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    visible: presenter !== null && presenter.isPresented
    x: presenter ? presenter.windowPosition.x : 0
    y: presenter ? presenter.windowPosition.y : 0
    width: presenter ? presenter.contentSize.width : 320
    height: presenter ? presenter.contentSize.height : 240
    // Keys go to the surface while it is up (Space previews, Escape closes).
    onVisibleChanged: if (visible) requestActivate()

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(0.13, 0.13, 0.15, 0.96)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 1
        // Past the rounded corners the pointer reaches the windows below.
        InputArea { anchors.fill: parent; radius: background.radius }

        // Files dropped anywhere but on a subfolder go into the shown folder.
        DropArea {
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: (drop) => { window.content.drop(drop.urls, ""); drop.accept(Qt.MoveAction) }
        }

        Row {
            id: header
            objectName: "header"
            x: window.content ? window.content.contentPadding : 20
            y: 16
            height: (window.content ? window.content.headerHeight : 38) - 16
            spacing: 12

            Rectangle {
                objectName: "backButton"
                visible: window.content !== null && window.content.canGoBack
                width: 28
                height: 28
                radius: 14
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(1, 1, 1, 0.1)
                border.color: Qt.rgba(1, 1, 1, 0.14)
                SymbolImage { anchors.centerIn: parent; width: 14; height: 14; symbol: "chevron.left"; color: "white" }
                TapHandler { onTapped: window.content.goBack() }
            }
            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: window.width - 2 * header.x - 40
                text: window.content ? window.content.title : ""
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
            }
        }

        Column {
            objectName: "message"
            visible: window.content !== null && window.content.contentState !== "grid"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 12
            spacing: 12
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 112
                height: 112
                source: parent.visible ? window.content.folderIconSource : ""
                sourceSize: Qt.size(224, 224)
                fillMode: Image.PreserveAspectFit
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.content ? window.content.message : ""
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.content ? window.content.title : ""
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
            }
        }

        GridView {
            id: grid
            objectName: "grid"
            visible: window.content !== null && window.content.contentState === "grid"
            readonly property real padding: window.content ? window.content.contentPadding : 20
            readonly property int columns: window.content ? window.content.columnCount : 1
            readonly property real spacing: window.content ? window.content.gridItemSpacing : 4
            // The columns centred in the popover.
            x: (window.width - (columns * cellWidth - spacing)) / 2
            y: (window.content ? window.content.headerHeight : 38) + padding
            width: columns * cellWidth
            height: window.height - y - padding
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (window.content ? window.content.gridItemWidth + window.content.gridItemSpacing : 148)
            cellHeight: (window.content ? window.content.gridItemHeight + window.content.gridItemSpacing : 162)
            model: window.content ? window.content.items : []
            delegate: FolderPopoverCell {
                required property var modelData
                item: modelData
                content: window.content
                presenter: window.presenter
                width: window.content.gridItemWidth
                height: window.content.gridItemHeight
            }
        }
    }
}
