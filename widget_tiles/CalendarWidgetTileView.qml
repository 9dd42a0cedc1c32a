import QtQuick
import Palvo.WidgetTiles

// The calendar widgets: the next event on a card headed "UP NEXT", or today's date;
// enlarged, the agenda of the coming events by day.
WidgetFrame {
    id: root
    objectName: "calendarWidget"

    property string kind: "calendar"
    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property var m: cal.metrics

    showsBorder: cal.showsBorder
    contentOpacity: cal.contentOpacity

    CalendarWidgetTileViewModel {
        id: cal
        kind: root.kind
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Loader {
        objectName: "compactFace"
        anchors.fill: parent
        opacity: cal.compactFaceOpacity
        sourceComponent: cal.face === "date" ? dateFace : cal.face === "event" ? (root.renderedSpan === 1 ? oneTileCard : eventCard) : emptyState
    }

    Component {
        id: dateFace
        Column {
            anchors.centerIn: parent
            Text {
                objectName: "weekday"
                anchors.horizontalCenter: parent.horizontalCenter
                text: cal.texts.weekday
                color: "#ff453a"
                font.pixelSize: Math.max(1, root.m.captionFontSize * 1.25)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
            }
            Text {
                objectName: "dayNumber"
                anchors.horizontalCenter: parent.horizontalCenter
                text: cal.texts.dayNumber
                color: "white"
                font.pixelSize: Math.max(1, root.m.heroFontSize * 2.5)
                font.weight: Font.Medium
                fontSizeMode: Text.Fit
                minimumPixelSize: Math.max(1, root.m.heroFontSize * 2)
            }
        }
    }
    Component {
        id: oneTileCard
        Column {
            anchors.centerIn: parent
            spacing: root.m.stackSpacing
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cal.upNextText
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: Math.max(1, root.m.captionFontSize)
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "time"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, root.width - root.m.contentPadding)
                text: cal.texts.time ?? ""
                color: Qt.rgba(1, 1, 1, 0.98)
                font.pixelSize: Math.max(1, root.m.heroFontSize * 0.75)
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, root.m.heroFontSize * 0.5)
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 6; height: 6; radius: 3
                color: cal.eventColor
                opacity: 0.92
            }
        }
    }
    Component {
        id: eventCard
        // The loader sizes its item to the whole widget; the row keeps its own frame inside.
        Item {
        Row {
            x: root.m.contentPadding + (root.renderedSpan > 2 ? (root.cornerRadius - root.m.contentPadding) * 0.5 : 0)
            y: root.m.contentPadding
            width: root.width - 2 * x
            height: root.height - 2 * root.m.contentPadding
            spacing: root.m.contentSpacing
            Rectangle {
                width: root.m.accentWidth
                height: parent.height
                radius: width / 2
                color: cal.eventColor
                opacity: 0.96
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - root.m.accentWidth - parent.spacing
                spacing: root.m.stackSpacing
                Row {
                    spacing: 6
                    Text {
                        text: cal.upNextText
                        color: Qt.rgba(1, 1, 1, 0.72)
                        font.pixelSize: Math.max(1, root.m.captionFontSize)
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: root.renderedSpan > 2
                        text: cal.texts.calendarTitle ?? ""
                        color: Qt.rgba(1, 1, 1, 0.58)
                        font.pixelSize: Math.max(1, root.m.captionFontSize)
                        font.weight: Font.Medium
                    }
                }
                Text {
                    objectName: "eventTitle"
                    width: parent.width
                    text: cal.texts.eventTitle ?? ""
                    color: Qt.rgba(1, 1, 1, 0.98)
                    font.pixelSize: Math.max(1, root.m.titleFontSize)
                    font.weight: Font.Bold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 4
                    Text {
                        objectName: "schedule"
                        text: cal.texts.schedule ?? ""
                        color: Qt.rgba(1, 1, 1, root.renderedSpan > 2 ? 0.84 : 0.82)
                        font.pixelSize: Math.max(1, root.m.detailFontSize)
                        font.weight: Font.Medium
                    }
                    Text {
                        visible: cal.hasMeetingLink
                        text: cal.separatorText
                        color: Qt.rgba(1, 1, 1, 0.82)
                        font.pixelSize: Math.max(1, root.m.detailFontSize)
                    }
                    Text {
                        objectName: "meetingLink"
                        visible: cal.hasMeetingLink
                        text: cal.texts.meetingLink ?? ""
                        color: Qt.rgba(1, 1, 1, 0.82)
                        font.pixelSize: Math.max(1, root.m.detailFontSize)
                        font.weight: Font.Medium
                        font.underline: true
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: cal.openMeetingLink() }
                    }
                }
            }
        }
        }
    }
    Component {
        id: emptyState
        Column {
            anchors.centerIn: parent
            width: root.width - 2 * root.m.contentPadding
            spacing: root.m.stackSpacing
            WidgetSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: cal.isLoading
                width: root.m.iconSize; height: width; size: root.m.iconSize * 0.6
            }
            WidgetGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !cal.isLoading
                symbol: cal.emptySymbol
                size: root.m.iconSize
                color: Qt.rgba(1, 1, 1, 0.9)
            }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                text: cal.texts.emptyTitle
                color: Qt.rgba(1, 1, 1, 0.96)
                font.pixelSize: Math.max(1, root.m.titleFontSize)
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Text {
                visible: cal.texts.showsEmptyMessage
                width: parent.width
                text: cal.texts.emptyMessage
                color: Qt.rgba(1, 1, 1, 0.68)
                font.pixelSize: Math.max(1, root.m.detailFontSize)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: cal.texts.emptyMessageLines
                elide: Text.ElideRight
            }
        }
    }

    Loader {
        objectName: "agenda"
        anchors.fill: parent
        active: root.isExpanded
        sourceComponent: CalendarAgendaView { model: cal }
    }
}
