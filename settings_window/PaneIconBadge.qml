import QtQuick
import Palvo.Symbols

// A pane's badge in the sidebar: a rounded square with the pane's symbol.
Rectangle {
    id: badge
    required property string symbol
    required property color fill
    required property color symbolColor

    implicitWidth: 22
    implicitHeight: 22
    radius: 5
    color: badge.fill

    SymbolImage {
        objectName: "paneSymbol"
        anchors.centerIn: parent
        width: 14
        height: 14
        symbol: badge.symbol
        color: badge.symbolColor
    }
}
