import QtQuick
import Palvo.WidgetTiles

// The face of a dock tile that carries widgets: its widget through the dispatcher, or
// the smart stack's current page.
Item {
    id: face
    objectName: "widgetFace"

    property string tileId
    property var tile
    property real cornerRadius: 12
    property int renderedSpan: 1

    WidgetFaceViewModel {
        id: faceModel
        tileId: face.tileId
        tile: face.tile
    }

    Loader {
        anchors.fill: parent
        sourceComponent: faceModel.isSmartStack ? stackView : widgetView
    }
    Component {
        id: widgetView
        WidgetTileView {
            tile: faceModel.widget
            cornerRadius: face.cornerRadius
            renderedSpan: face.renderedSpan
            isWithinStack: false
            isExpanded: false
            isExpandedPreviewOpen: faceModel.isExpandedPreviewOpen
        }
    }
    Component {
        id: stackView
        SmartStackTileView {
            stack: faceModel.smartStack
            cornerRadius: face.cornerRadius
            renderedSpan: face.renderedSpan
        }
    }
}
