pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// How busy the machine is: processor, memory and network, each a value and a bar.
WidgetFrame {
    id: root
    objectName: "systemStatusWidget"

    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property var m: status.metrics

    showsBorder: status.showsBorder
    contentOpacity: status.contentOpacity

    SystemStatusWidgetTileViewModel {
        id: status
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: root.m.padding
        width: root.width - 2 * root.m.padding
        spacing: root.m.rowSpacing * 2
        Text {
            visible: root.isExpanded
            text: status.title
            color: Qt.rgba(1, 1, 1, 0.9)
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Repeater {
            model: status.rows
            delegate: Column {
                id: row
                required property var modelData
                width: parent.width
                spacing: root.m.rowSpacing
                Item {
                    width: parent.width
                    height: label.implicitHeight
                    WidgetGlyph {
                        id: rowSymbol
                        anchors.verticalCenter: label.verticalCenter
                        symbol: row.modelData.symbol
                        size: root.m.fontSize
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    Text {
                        id: label
                        anchors.left: rowSymbol.right
                        anchors.leftMargin: Math.max(2, root.m.fontSize * 0.3)
                        text: root.renderedSpan > 1 || root.isExpanded ? row.modelData.title : ""
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: Math.max(1, root.m.fontSize)
                    }
                    Text {
                        objectName: "statusValue"
                        anchors.right: parent.right
                        text: row.modelData.primary + (root.isExpanded && row.modelData.secondary !== "" ? "  " + row.modelData.secondary : "")
                        color: "white"
                        font.pixelSize: Math.max(1, root.m.fontSize)
                        font.weight: Font.DemiBold
                    }
                }
                Rectangle {
                    width: parent.width
                    height: root.m.barHeight
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.14)
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, row.modelData.progress))
                        height: parent.height
                        radius: height / 2
                        color: "#30d158"
                    }
                }
            }
        }
    }
}
