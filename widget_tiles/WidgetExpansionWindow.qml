import QtQuick
import Palvo.WidgetTiles

// The content of the expansion window: the widget, enlarged, inset by 8 points on a
// transparent margin that counts as the window for the pointer.
Item {
    id: root
    objectName: "widgetExpansionContent"

    property bool showsContent: false
    property var tile
    property string tileId
    property int span: 3
    property real cornerRadius: 16
    property real contentWidth: 240
    property real contentHeight: 240
    signal previewHovered(bool hovered)

    HoverHandler { onHoveredChanged: root.previewHovered(hovered) }

    Loader {
        x: 8
        y: 8
        width: root.contentWidth
        height: root.contentHeight
        active: root.showsContent
        sourceComponent: WidgetTileView {
            tile: root.tile
            cornerRadius: root.cornerRadius
            renderedSpan: root.span
            isWithinStack: false
            isExpanded: true
            isExpandedPreviewOpen: true
        }
    }
}
