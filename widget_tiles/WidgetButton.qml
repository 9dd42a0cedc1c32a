import QtQuick
import Palvo.WidgetTiles

// A square button showing a symbol, optionally on a circle. The click stays here: it
// never reaches the tile beneath.
MouseArea {
    id: button
    property string symbol
    property real glyphSize: 12
    property color glyphColor: "white"
    property color circleColor: "transparent"
    property real glyphOffset: 0
    width: 24
    height: 24
    cursorShape: Qt.PointingHandCursor
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.circleColor
        visible: button.circleColor.a > 0
    }
    WidgetGlyph {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: button.glyphOffset
        symbol: button.symbol
        size: button.glyphSize
        color: button.glyphColor
        opacity: button.pressed ? 0.6 : 1
    }
}
