pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// A minimized window: its captured preview (or a window symbol until one is captured)
// with its application's icon at the bottom-trailing corner.
Item {
    id: face

    required property MinimizedWindowTileViewModel model
    property int iconPixelSize: 256

    TileImage {
        objectName: "preview"
        visible: face.model.hasPreview
        // Hidden, the preview and the symbol rest at no size rather than following every
        // step of magnification.
        x: visible ? face.model.previewImageRect.x : 0
        y: visible ? face.model.previewImageRect.y : 0
        width: visible ? face.model.previewImageRect.width : 0
        height: visible ? face.model.previewImageRect.height : 0
        source: visible ? face.model.previewSource : ""
        sourceSize: Qt.size(face.iconPixelSize * 2, face.iconPixelSize * 2)
        fillMode: TileImage.PreserveAspectFit
        smooth: true
    }

    // The window symbol: a frame with a filled inset.
    Rectangle {
        objectName: "previewSymbol"
        visible: !face.model.hasPreview
        x: visible ? face.model.symbolRect.x : 0
        y: visible ? face.model.symbolRect.y : 0
        width: visible ? face.model.symbolRect.width : 0
        height: visible ? face.model.symbolRect.height : 0
        radius: face.model.symbolCornerRadius
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.75)
        border.width: face.model.symbolBorderWidth

        Rectangle {
            anchors.fill: parent
            anchors.margins: face.model.symbolInnerInset
            radius: face.model.symbolInnerCornerRadius
            color: Qt.rgba(1, 1, 1, 0.75)
        }
    }

    Rectangle {
        x: face.model.appIconRect.x
        y: face.model.appIconRect.y + 1
        width: face.model.appIconRect.width
        height: face.model.appIconRect.height
        radius: face.model.appIconCornerRadius
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    TileImage {
        objectName: "appIcon"
        x: face.model.appIconRect.x
        y: face.model.appIconRect.y
        width: face.model.appIconRect.width
        height: face.model.appIconRect.height
        source: face.model.appIconSource
        sourceSize: Qt.size(face.iconPixelSize / 2, face.iconPixelSize / 2)
        fillMode: TileImage.PreserveAspectFit
        smooth: true
    }
}
