import QtQuick
import Palvo.WidgetTiles

// The widget dispatcher: draws one widget (a `WidgetTile`) with the view of its kind, in
// a dock tile, as a smart stack's page or enlarged in the expansion window.
Item {
    id: view
    objectName: "widgetTileView"

    property var tile
    property real cornerRadius: 12
    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property string viewKind: dispatch.viewKind

    WidgetTileViewModel {
        id: dispatch
        tile: view.tile
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (dispatch.viewKind) {
            case "nowPlaying": return nowPlaying
            case "calendar": return calendar
            case "reminders": return reminders
            case "batteries": return batteries
            case "search": return search
            case "weather": return weather
            case "systemStatus": return systemStatus
            case "none": return null
            }
            return missing
        }
    }

    Component {
        id: nowPlaying
        NowPlayingWidgetTileView {
            owner: dispatch.ownerBundleIdentifier
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    Component {
        id: calendar
        CalendarWidgetTileView {
            kind: dispatch.kind
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    Component {
        id: reminders
        RemindersWidgetTileView {
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    Component {
        id: batteries
        BatteriesWidgetTileView {
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    Component {
        id: search
        SearchWidgetTileView {
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan
        }
    }
    Component {
        id: weather
        WeatherWidgetTileView {
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    Component {
        id: systemStatus
        SystemStatusWidgetTileView {
            cornerRadius: view.cornerRadius; renderedSpan: view.renderedSpan; isWithinStack: view.isWithinStack
            isExpanded: view.isExpanded; isExpandedPreviewOpen: view.isExpandedPreviewOpen
        }
    }
    // A plug-in's widget whose plug-in is not loaded here.
    Component {
        id: missing
        WidgetFrame {
            cornerRadius: view.cornerRadius
            showsBorder: !view.isWithinStack
            Text {
                anchors.fill: parent
                anchors.margins: 6
                text: dispatch.title
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 11
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }
}
