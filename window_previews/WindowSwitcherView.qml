pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WindowPreviews

// The window switcher: the windows as cards with the selected one ringed, its title, and
// below them the selected window's picture. Keys go to the view model.
Item {
    id: root
    required property WindowSwitcherViewModel viewModel
    width: root.viewModel.panelWidth
    height: root.viewModel.panelHeight
    focus: true

    Keys.onPressed: (event) => { event.accepted = root.viewModel.handleKey(event.key, event.modifiers) }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(0.1, 0.11, 0.14, 0.95)
        border.color: Qt.rgba(1, 1, 1, 0.2)
        border.width: 1
    }

    Repeater {
        id: cards
        model: root.viewModel.cards
        delegate: Item {
            id: card
            required property var modelData
            required property int index
            objectName: "switcherCard" + index
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            readonly property bool selected: index === root.viewModel.selectedIndex

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: card.selected ? Qt.rgba(0.3, 0.55, 1, 0.35) : Qt.rgba(1, 1, 1, 0.05)
                border.color: card.selected ? Qt.rgba(0.45, 0.7, 1, 1) : "transparent"
                border.width: 2
            }
            TapHandler { onTapped: root.viewModel.activate(card.index) }

            Item {
                opacity: card.modelData.minimized ? 0.55 : 1
                anchors.fill: parent
                Image {
                    visible: root.viewModel.thumbnails && card.modelData.imageSource !== ""
                    x: 4; y: 4
                    width: card.width - 8
                    height: card.height - 30
                    fillMode: Image.PreserveAspectFit
                    source: card.modelData.imageSource
                }
                Image {
                    objectName: "cardAppIcon"
                    visible: root.viewModel.thumbnails && card.modelData.imageSource === ""
                    x: (card.width - width) / 2
                    y: (card.height - 22 - height) / 2
                    width: Math.max(0, Math.min(48, card.width - 8, card.height - 30))
                    height: width
                    source: visible ? card.modelData.appIcon : ""
                    sourceSize: Qt.size(96, 96)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                Text {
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

    Text {
        objectName: "selectedTitle"
        x: 12
        width: root.width - 24
        y: root.height - root.viewModel.focusPreviewHeight - 34
        horizontalAlignment: Text.AlignHCenter
        text: root.viewModel.selectedTitle
        elide: Text.ElideMiddle
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Image {
        objectName: "focusPreview"
        x: 12
        y: root.height - root.viewModel.focusPreviewHeight - 8
        width: root.width - 24
        height: root.viewModel.focusPreviewHeight
        fillMode: Image.PreserveAspectFit
        source: root.viewModel.focusPreviewSource
        cache: false
    }
}
