import QtQuick

// An application's icon above its name, framed to the cell with its content at the top.
Item {
    id: card
    property var entry
    property real cellSide
    property real iconSide
    property real spacing
    property color primary: "white"
    property real labelFontSize: 13

    width: cellSide
    height: cellSide

    Column {
        width: card.width
        spacing: card.spacing
        AsyncAppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            source: card.entry.icon
            side: card.iconSide
            padding: card.entry.padding * card.iconSide
            primary: card.primary
        }
        Text {
            objectName: "cardLabel"
            width: card.width
            text: card.entry.name
            textFormat: Text.PlainText
            color: card.primary
            opacity: 0.95
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: card.labelFontSize
        }
    }
}
