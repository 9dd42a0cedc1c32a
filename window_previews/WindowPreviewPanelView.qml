pragma ComponentBehavior: Bound
import QtQuick
import Palvo.InputShape
import Palvo.WindowPreviews

// The window previews of a hovered tile: one card per window at the place the view model
// gives, a picture (or the application's icon) and the title; minimized windows dim
// with their label. Clicking a card focuses that window.
Item {
    id: root
    required property WindowPreviewPanelModel viewModel
    width: root.viewModel.panelWidth
    height: root.viewModel.panelHeight
    opacity: root.viewModel.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    HoverHandler {
        onHoveredChanged: root.viewModel.setPointerInside(hovered)
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(0.12, 0.13, 0.16, 0.94)
        border.color: Qt.rgba(1, 1, 1, 0.18)
        border.width: 1
        InputArea { anchors.fill: parent; radius: parent.radius }
    }

    Repeater {
        model: root.viewModel.cards
        delegate: Item {
            id: card
            required property var modelData
            required property int index
            objectName: "previewCard" + index
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            opacity: modelData.minimized ? 0.55 : 1

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: cardHover.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.05)
            }
            HoverHandler { id: cardHover }
            TapHandler { onTapped: root.viewModel.activate(card.index) }

            Item {
                id: picture
                visible: root.viewModel.thumbnails
                x: 0; y: 0
                width: card.width
                height: root.viewModel.thumbnails ? card.height - 22 : 0
                Image {
                    anchors.fill: parent
                    anchors.margins: 4
                    fillMode: Image.PreserveAspectFit
                    source: card.modelData.imageSource
                    visible: card.modelData.imageSource !== ""
                    smooth: true
                }
                Image {
                    objectName: "cardAppIcon"
                    anchors.centerIn: parent
                    width: Math.min(48, parent.width - 8, parent.height - 8)
                    height: width
                    visible: card.modelData.imageSource === ""
                    source: card.modelData.imageSource === "" ? card.modelData.appIcon : ""
                    sourceSize: Qt.size(96, 96)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
            }
            Text {
                objectName: "cardTitle"
                x: 8
                width: card.width - 16
                y: root.viewModel.thumbnails ? card.height - 20 : (card.height - height) / 2
                text: card.modelData.label !== "" ? card.modelData.title + " " + card.modelData.label : card.modelData.title
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 12
            }
        }
    }
}
