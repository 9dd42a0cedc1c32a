pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Palvo.DockWindow
import Palvo.InputShape

// The editor overlay: a clear background that ends editing when clicked, and the gallery
// panel against the dock's edge with its header, search field, "Done" and the sections
// of cards. Frames, sizes and texts come from the view model.
Item {
    id: overlay

    required property DockEditorOverlayViewModel viewModel
    readonly property color foreground: palette.windowText

    SystemPalette { id: palette; colorGroup: SystemPalette.Active }

    MouseArea {
        objectName: "overlayBackground"
        anchors.fill: parent
        onClicked: overlay.viewModel.endEditing()
    }

    // The panel; the corners at the dock are square: the rounded shape reaches past the
    // panel on that side and is cut there.
    Item {
        id: panel
        objectName: "galleryPanel"
        x: overlay.viewModel.panelRect.x
        y: overlay.viewModel.panelRect.y
        width: overlay.viewModel.panelRect.width
        height: overlay.viewModel.panelRect.height
        clip: true

        Rectangle {
            x: overlay.viewModel.edge === "left" ? -radius : 0
            y: overlay.viewModel.edge === "top" ? -radius : 0
            width: panel.width + (overlay.viewModel.edge === "left" || overlay.viewModel.edge === "right" ? radius : 0)
            height: panel.height + (overlay.viewModel.edge === "top" || overlay.viewModel.edge === "bottom" ? radius : 0)
            radius: 30
            color: palette.window
            border.width: 1
            border.color: Qt.rgba(overlay.foreground.r, overlay.foreground.g, overlay.foreground.b, 0.14)
            // Only the panel takes the pointer (the square corners at the dock come from
            // the panel's clip): a click on the clear rest reaches the window below, and
            // ends editing as a click on the background does.
            InputArea { anchors.fill: parent; radius: parent.radius }
        }

        // Clicks on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent

            Item {
                id: header
                width: parent.width
                height: Math.max(titles.height, 44) + 40

                Column {
                    id: titles
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 48 - search.width - done.width - 32
                    spacing: 6
                    Text {
                        objectName: "overlayTitle"
                        text: overlay.viewModel.title
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: overlay.foreground
                    }
                    Text {
                        width: parent.width
                        text: overlay.viewModel.subtitle
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                        color: Qt.rgba(overlay.foreground.r, overlay.foreground.g, overlay.foreground.b, 0.6)
                    }
                }

                Rectangle {
                    id: search
                    anchors.right: done.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 300
                    height: searchInput.implicitHeight + 20
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.08)

                    DockEditorSearchGlyph {
                        id: glyph
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        color: Qt.rgba(overlay.foreground.r, overlay.foreground.g, overlay.foreground.b, 0.6)
                    }
                    TextInput {
                        id: searchInput
                        objectName: "searchField"
                        anchors.left: glyph.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 13
                        color: overlay.foreground
                        clip: true
                        text: overlay.viewModel.searchText
                        onTextEdited: overlay.viewModel.searchText = text
                        Text {
                            anchors.fill: parent
                            visible: searchInput.text.length === 0
                            text: overlay.viewModel.searchPlaceholder
                            font: searchInput.font
                            color: Qt.rgba(overlay.foreground.r, overlay.foreground.g, overlay.foreground.b, 0.4)
                        }
                    }
                }

                Button {
                    id: done
                    objectName: "doneButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.viewModel.doneTitle
                    highlighted: true
                    onClicked: overlay.viewModel.endEditing()
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(overlay.foreground.r, overlay.foreground.g, overlay.foreground.b, 0.08)
            }

            Flickable {
                id: scroller
                objectName: "gallerySections"
                visible: !overlay.viewModel.isEmpty
                width: parent.width
                height: panel.height - header.height - 1
                clip: true
                contentHeight: sections.height + 48
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: sections
                    x: 24
                    y: 24
                    width: scroller.width - 48

                    Repeater {
                        model: overlay.viewModel.sections
                        delegate: DockEditorGallerySectionView {
                            width: sections.width
                            viewModel: overlay.viewModel
                            foreground: overlay.foreground
                        }
                    }
                }
            }

            DockEditorEmptyState {
                objectName: "emptyState"
                visible: overlay.viewModel.isEmpty
                x: 24
                width: parent.width - 48
                height: panel.height - header.height - 1 - 24
                viewModel: overlay.viewModel
                foreground: overlay.foreground
            }
        }
    }
}
