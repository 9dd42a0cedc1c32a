pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// The weather where the user is: the temperature and sky now; enlarged, the days ahead.
WidgetFrame {
    id: root
    objectName: "weatherWidget"

    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property var m: weather.metrics

    backgroundColor: Qt.rgba(0.16, 0.36, 0.62, 1)
    showsBorder: weather.showsBorder
    contentOpacity: weather.contentOpacity

    WeatherWidgetTileViewModel {
        id: weather
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Column {
        visible: weather.hasWeather
        x: root.m.padding
        y: root.m.padding
        width: root.width - 2 * root.m.padding
        spacing: root.m.spacing
        Text {
            width: parent.width
            visible: root.renderedSpan > 1 || root.isExpanded
            text: weather.texts.location ?? ""
            color: "white"
            font.pixelSize: Math.max(1, root.m.detailFontSize)
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Row {
            spacing: root.m.spacing
            Text {
                objectName: "temperature"
                text: weather.texts.temperature ?? ""
                color: "white"
                font.pixelSize: Math.max(1, root.m.temperatureFontSize)
                font.weight: Font.Medium
            }
            WidgetGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: weather.texts.symbol ?? ""
                size: root.m.symbolSize
                color: "white"
            }
        }
        Text {
            width: parent.width
            visible: root.renderedSpan > 1 || root.isExpanded
            text: (weather.texts.condition ?? "") + "  " + (weather.texts.highLow ?? "")
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: Math.max(1, root.m.detailFontSize)
            elide: Text.ElideRight
        }
        Column {
            visible: root.isExpanded
            width: parent.width
            spacing: 4
            Repeater {
                model: weather.forecast
                delegate: Row {
                    id: day
                    required property var modelData
                    spacing: 10
                    Text { width: 44; text: day.modelData.day; color: "white"; font.pixelSize: 13 }
                    WidgetGlyph { width: 24; symbol: day.modelData.symbol; size: 15; color: "white" }
                    Text { text: day.modelData.low + "  " + day.modelData.high; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 13 }
                }
            }
        }
    }
    Column {
        visible: !weather.hasWeather
        anchors.centerIn: parent
        width: root.width - 2 * root.m.padding
        spacing: root.m.spacing
        WidgetGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "cloud.sun.fill"
            size: root.m.symbolSize
            color: "white"
        }
        Text {
            objectName: "weatherState"
            width: parent.width
            text: weather.texts.title ?? ""
            color: "white"
            font.pixelSize: Math.max(1, root.m.detailFontSize)
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Text {
            width: parent.width
            visible: root.renderedSpan > 1 && (weather.texts.message ?? "") !== ""
            text: weather.texts.message ?? ""
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: Math.max(1, root.m.detailFontSize)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
        }
    }
}
