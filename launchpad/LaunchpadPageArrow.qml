import QtQuick
import Palvo.Symbols

// A page arrow of the launchpad: a round button with its symbol, dimmed while disabled.
Item {
    id: arrow
    required property color primary
    property bool enabledState: true
    property string symbol
    signal activated()
    width: 44
    height: 44
    opacity: enabledState ? 1 : 0.5
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(arrow.primary.r, arrow.primary.g, arrow.primary.b, 0.12)
    }
    SymbolImage {
        anchors.centerIn: parent
        width: 22
        height: 22
        symbol: arrow.symbol
        color: arrow.primary
        opacity: arrow.enabledState ? 0.85 : 0.2
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (arrow.enabledState) arrow.activated()
    }
}
