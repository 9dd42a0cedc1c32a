import QtQuick
import Palvo.WidgetTiles

// The most urgent open reminder under "UP NEXT", with its due text and urgency colour;
// a state view while loading, when unavailable, or when all is done.
WidgetFrame {
    id: root
    objectName: "remindersWidget"

    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property var m: rem.metrics

    backgroundColor: rem.tintColor
    showsBorder: rem.showsBorder

    RemindersWidgetTileViewModel {
        id: rem
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Loader {
        anchors.fill: parent
        sourceComponent: !rem.hasItem ? stateView : root.renderedSpan === 1 ? oneTile : rowView
    }

    Component {
        id: oneTile
        Column {
            anchors.centerIn: parent
            width: root.width - 2 * root.m.padding
            spacing: root.m.stackSpacing
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: rem.upNextText
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: Math.max(1, root.m.headerFontSize)
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "headline"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: rem.texts.headline ?? ""
                color: Qt.rgba(1, 1, 1, 0.98)
                font.pixelSize: Math.max(1, root.m.headlineFontSize)
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, root.m.headlineFontSize * 0.7)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: rem.texts.title ?? ""
                color: Qt.rgba(1, 1, 1, 0.68)
                font.pixelSize: Math.max(1, root.m.detailFontSize)
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }
    Component {
        id: rowView
        // The loader sizes its item to the whole widget; the row keeps its own frame inside.
        Item {
        Row {
            x: root.m.padding + root.m.extraInset
            y: root.m.padding
            width: root.width - 2 * x
            height: root.height - 2 * root.m.padding
            spacing: root.m.rowSpacing
            Rectangle {
                objectName: "accentBar"
                width: root.m.accentBarWidth
                height: parent.height
                radius: width / 2
                color: rem.accentColor
                opacity: 0.96
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - root.m.accentBarWidth - parent.spacing
                spacing: root.m.stackSpacing
                Text {
                    text: rem.upNextText
                    color: Qt.rgba(1, 1, 1, 0.72)
                    font.pixelSize: Math.max(1, root.m.headerFontSize)
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "reminderTitle"
                    width: parent.width
                    text: rem.texts.title ?? ""
                    color: Qt.rgba(1, 1, 1, 0.98)
                    font.pixelSize: Math.max(1, root.m.titleFontSize)
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "dueLine"
                    width: parent.width
                    text: rem.texts.dueLine ?? ""
                    color: Qt.rgba(1, 1, 1, 0.82)
                    font.pixelSize: Math.max(1, root.m.detailFontSize)
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                    maximumLineCount: root.renderedSpan === 2 ? 2 : 1
                    elide: Text.ElideRight
                }
            }
        }
        }
    }
    Component {
        id: stateView
        Column {
            anchors.centerIn: parent
            width: root.width - 2 * root.m.padding
            spacing: root.m.stackSpacing
            WidgetSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: rem.isLoading
                width: root.m.iconSize; height: width; size: root.m.iconSize * 0.6
            }
            WidgetGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !rem.isLoading
                symbol: rem.texts.stateSymbol
                size: root.m.iconSize
                color: Qt.rgba(1, 1, 1, 0.9)
            }
            Text {
                objectName: "stateTitle"
                width: parent.width
                text: rem.texts.stateTitle
                color: Qt.rgba(1, 1, 1, 0.96)
                font.pixelSize: Math.max(1, root.m.titleFontSize)
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Text {
                visible: rem.texts.showsStateMessage
                width: parent.width
                text: rem.texts.stateMessage
                color: Qt.rgba(1, 1, 1, 0.68)
                font.pixelSize: Math.max(1, root.m.detailFontSize)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: rem.texts.stateMessageLines
                elide: Text.ElideRight
            }
        }
    }
}
