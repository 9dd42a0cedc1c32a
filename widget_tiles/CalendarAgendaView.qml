pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// The enlarged calendar widget: today's date over the coming events by day; a row opens
// its event, its menu joins the meeting or copies the details.
Item {
    id: agenda
    required property CalendarWidgetTileViewModel model
    readonly property var a: model.agendaMetrics

    Column {
        x: agenda.a.contentPadding
        y: agenda.a.contentPadding
        width: agenda.width - 2 * agenda.a.contentPadding
        height: agenda.height - 2 * agenda.a.contentPadding
        spacing: agenda.a.sectionSpacing
        Text {
            id: header
            objectName: "agendaHeader"
            width: parent.width
            text: agenda.model.texts.agendaHeader
            color: "#ff453a"
            font.pixelSize: agenda.a.headerFontSize
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
            elide: Text.ElideRight
        }
        Flickable {
            visible: agenda.model.agendaSections.length > 0
            width: parent.width
            height: parent.height - header.height - parent.spacing
            contentHeight: sections.height
            clip: true
            Column {
                id: sections
                width: parent.width
                spacing: agenda.a.sectionGroupSpacing
                Repeater {
                    model: agenda.model.agendaSections
                    delegate: Column {
                        id: section
                        required property var modelData
                        required property int index
                        width: sections.width
                        spacing: agenda.a.eventRowSpacing
                        Text {
                            text: section.modelData.title
                            color: Qt.rgba(1, 1, 1, 0.55)
                            font.pixelSize: agenda.a.sectionTitleFontSize
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.5
                        }
                        Repeater {
                            model: section.modelData.rows
                            delegate: Rectangle {
                                id: row
                                required property var modelData
                                required property int index
                                width: section.width
                                height: rowTexts.height + 2 * agenda.a.eventRowVerticalPadding
                                radius: agenda.a.eventRowCornerRadius
                                color: Qt.rgba(1, 1, 1, rowArea.containsMouse ? 0.14 : 0.06)
                                Behavior on color { ColorAnimation { duration: 120 } }
                                Rectangle {
                                    x: agenda.a.eventRowHorizontalPadding
                                    y: agenda.a.eventRowVerticalPadding
                                    width: agenda.a.accentWidth
                                    height: rowTexts.height
                                    radius: width / 2
                                    color: row.modelData.color
                                    opacity: 0.95
                                }
                                Column {
                                    id: rowTexts
                                    x: agenda.a.eventRowHorizontalPadding + agenda.a.accentWidth + agenda.a.eventRowGap
                                    y: agenda.a.eventRowVerticalPadding
                                    width: row.width - x - agenda.a.eventRowHorizontalPadding
                                    spacing: 1
                                    Text {
                                        width: parent.width
                                        text: row.modelData.title
                                        color: Qt.rgba(1, 1, 1, 0.96)
                                        font.pixelSize: agenda.a.eventTitleFontSize
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        text: row.modelData.schedule
                                        color: Qt.rgba(1, 1, 1, 0.66)
                                        font.pixelSize: agenda.a.eventDetailFontSize
                                        font.weight: Font.Medium
                                    }
                                }
                                MouseArea {
                                    id: rowArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                                    onClicked: (mouse) => mouse.button === Qt.RightButton ? agenda.model.showEventMenu(section.index, row.index) : agenda.model.openEvent(section.index, row.index)
                                }
                            }
                        }
                    }
                }
            }
        }
        Column {
            visible: agenda.model.agendaSections.length === 0
            width: parent.width
            topPadding: Math.max(0, (agenda.height - header.height - 2 * agenda.a.contentPadding - height) / 2 - agenda.a.sectionSpacing)
            spacing: agenda.a.stackSpacing
            WidgetGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: agenda.model.emptySymbol
                size: agenda.a.emptyIconSize
                color: Qt.rgba(1, 1, 1, 0.84)
            }
            Text {
                width: parent.width
                text: agenda.model.texts.emptyTitle
                color: Qt.rgba(1, 1, 1, 0.94)
                font.pixelSize: agenda.a.eventTitleFontSize
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: agenda.model.texts.emptyMessage
                color: Qt.rgba(1, 1, 1, 0.62)
                font.pixelSize: agenda.a.eventDetailFontSize
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
        }
    }
}
