pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The Trash: the empty or the full bin (or the user's icon for either), darkened while
// pressed or while a drag would end on it.
Item {
    id: face

    required property TrashTileViewModel model
    required property bool pressed
    property int iconPixelSize: 256
    readonly property bool darkened: pressed || model.isDropTarget

    TileImage {
        objectName: "iconShadow"
        visible: face.model.shadowSource.toString() !== ""
        // Without a shadow it rests at no size rather than following every step of
        // magnification.
        x: visible ? face.model.shadowRect.x : 0
        y: visible ? face.model.shadowRect.y : 0
        width: visible ? face.model.shadowRect.width : 0
        height: visible ? face.model.shadowRect.height : 0
        source: face.model.shadowSource
        smooth: true
    }

    TileImage {
        objectName: "icon"
        x: face.model.iconRect.x
        y: face.model.iconRect.y
        width: face.model.iconRect.width
        height: face.model.iconRect.height
        source: face.model.iconSource
        sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
        fillMode: TileImage.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    TileImage {
        objectName: "pressedIcon"
        x: visible ? face.model.iconRect.x : 0
        y: visible ? face.model.iconRect.y : 0
        width: visible ? face.model.iconRect.width : 0
        height: visible ? face.model.iconRect.height : 0
        source: (face.darkened || opacity > 0) ? face.model.pressedIconSource : ""
        sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
        fillMode: TileImage.PreserveAspectFit
        opacity: face.darkened ? 1 : 0
        visible: opacity > 0
        smooth: true
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    }
}
