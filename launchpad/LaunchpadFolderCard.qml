import QtQuick

// A folder: a glass tile with a three-by-three miniature of its first nine
// applications, above its name.
Item {
    id: card
    property var entry
    property real cellSide
    property real tileSide
    property real spacing
    property real inset
    property real innerPadding
    property real gap
    property real miniatureSide
    property real cornerRadius
    property color primary: "white"
    property real labelFontSize: 13

    width: cellSide
    height: cellSide

    Column {
        width: card.width
        spacing: card.spacing
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.tileSide
            height: card.tileSide
            Rectangle {
                objectName: "folderGlass"
                anchors.fill: parent
                anchors.margins: card.inset
                radius: card.cornerRadius
                color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.16)
                border.width: 1
                border.color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.3)
                Grid {
                    x: card.innerPadding; y: card.innerPadding
                    columns: 3
                    spacing: card.gap
                    Repeater {
                        model: card.entry.miniatures
                        AsyncAppIcon {
                            required property var modelData
                            source: modelData.icon
                            side: card.miniatureSide
                            padding: modelData.padding * card.miniatureSide
                            primary: card.primary
                        }
                    }
                }
            }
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
