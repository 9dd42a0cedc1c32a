import QtQuick

// A pane's badge in the sidebar: a rounded square with the pane's symbol.
Rectangle {
    id: badge
    required property string glyph
    required property color fill
    required property color symbolColor

    implicitWidth: 22
    implicitHeight: 22
    radius: 5
    color: badge.fill

    Text {
        anchors.centerIn: parent
        text: badge.glyph
        color: badge.symbolColor
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
