import QtQuick
import Palvo.WidgetTiles

// A web search field in the dock: a light bar with a magnifying glass; Return opens the
// results page and clears the field. On one tile only the glass.
Item {
    id: root
    objectName: "searchWidget"

    property real cornerRadius: 12
    property int renderedSpan: 1

    SearchWidgetTileViewModel {
        id: search
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
    }

    Rectangle {
        x: search.outerHorizontalPadding
        width: root.width - 2 * search.outerHorizontalPadding
        height: root.height
        radius: root.cornerRadius
        color: Qt.rgba(0.96, 0.96, 0.97, 1)

        WidgetGlyph {
            visible: !search.showsField
            anchors.centerIn: parent
            symbol: "magnifyingglass"
            size: search.symbolSize
            color: Qt.rgba(0.12, 0.12, 0.13, 1)
        }
        Row {
            visible: search.showsField
            x: search.innerHorizontalPadding
            width: parent.width - 2 * search.innerHorizontalPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: search.rowSpacing
            WidgetGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "magnifyingglass"
                size: 15
                color: Qt.rgba(0.12, 0.12, 0.13, 0.9)
            }
            Item {
                width: parent.width - 15 - parent.spacing
                height: field.implicitHeight
                clip: true
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "placeholder"
                    visible: search.showsPlaceholder
                    text: search.placeholder
                    color: "black"
                    font.pixelSize: 13
                }
                TextInput {
                    id: field
                    objectName: "searchField"
                    width: parent.width
                    text: search.query
                    color: Qt.rgba(0.12, 0.12, 0.13, 1)
                    font.pixelSize: 13
                    clip: true
                    onTextEdited: search.query = text
                    // A click gives the field the focus before the dock window may take the
                    // keyboard; the model then lets the window become key.
                    onFocusChanged: search.isFieldFocused = focus
                    onAccepted: { search.submit(); field.focus = false }
                }
            }
        }
    }
}
