import QtQuick
import Palvo.DockWindow

// What the gallery shows when the search matches nothing.
Rectangle {
    id: empty

    required property DockEditorOverlayViewModel viewModel
    required property color foreground

    radius: 22
    color: Qt.rgba(1, 1, 1, 0.03)

    Column {
        anchors.centerIn: parent
        spacing: 12
        DockEditorSearchGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 24
            color: Qt.rgba(empty.foreground.r, empty.foreground.g, empty.foreground.b, 0.6)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.viewModel.emptyTitle
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: empty.foreground
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.viewModel.emptySubtitle
            font.pixelSize: 12
            color: Qt.rgba(empty.foreground.r, empty.foreground.g, empty.foreground.b, 0.6)
        }
    }
}
