pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// One charge ring per device, coloured by its lowest level, with its symbol, a charging
// badge and the percentage below.
WidgetFrame {
    id: root
    objectName: "batteriesWidget"

    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property var m: bat.metrics

    showsBorder: bat.showsBorder

    BatteriesWidgetTileViewModel {
        id: bat
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Row {
        objectName: "devices"
        visible: bat.devices.length > 0
        anchors.centerIn: parent
        spacing: root.m.columnSpacing
        Repeater {
            model: bat.devices
            delegate: Column {
                id: cell
                required property var modelData
                spacing: root.m.stackSpacing
                width: Math.max(root.m.ringDiameter, percentRow.width)
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.m.ringDiameter
                    height: root.m.ringDiameter
                    WidgetRingItem {
                        anchors.fill: parent
                        fraction: cell.modelData.fraction
                        lineWidth: root.m.ringLineWidth
                        color: cell.modelData.color
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: root.m.ringLineWidth + 1
                        radius: width / 2
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }
                    WidgetGlyph {
                        anchors.centerIn: parent
                        symbol: cell.modelData.symbol
                        size: root.m.symbolFontSize
                        color: Qt.rgba(1, 1, 1, 0.9)
                    }
                    Rectangle {
                        objectName: "chargingBadge"
                        visible: cell.modelData.isCharging
                        x: parent.width - width + root.m.badgeOffset
                        y: -root.m.badgeOffset
                        width: root.m.badgeSize
                        height: width
                        radius: width / 2
                        color: cell.modelData.color
                        opacity: 0.96
                        WidgetGlyph { anchors.centerIn: parent; symbol: "bolt.fill"; size: root.m.boltFontSize; color: "white" }
                    }
                }
                Row {
                    id: percentRow
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 3
                    WidgetGlyph {
                        visible: cell.modelData.isCharging
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "bolt.fill"; size: root.m.boltFontSize; color: cell.modelData.color
                    }
                    Text {
                        objectName: "percent"
                        text: cell.modelData.percentText
                        color: Qt.rgba(1, 1, 1, 0.98)
                        font.pixelSize: Math.max(1, root.m.percentFontSize)
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }

    Column {
        visible: bat.devices.length === 0
        anchors.centerIn: parent
        width: root.width - 2 * root.m.outerInset
        spacing: root.m.stackSpacing
        WidgetSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: bat.isLoading
            width: 16; height: 16; size: 12
        }
        WidgetGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !bat.isLoading
            symbol: "battery.100percent"
            size: Math.max(12, root.m.titleFontSize * 1.6)
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Text {
            objectName: "batteriesEmptyTitle"
            width: parent.width
            text: bat.emptyTitle
            color: Qt.rgba(1, 1, 1, 0.96)
            font.pixelSize: Math.max(1, root.m.titleFontSize)
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Text {
            visible: root.m.showsHint
            width: parent.width
            text: bat.hint
            color: Qt.rgba(1, 1, 1, 0.68)
            font.pixelSize: Math.max(1, root.m.hintFontSize)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: root.m.hintLines
            elide: Text.ElideRight
        }
    }
}
