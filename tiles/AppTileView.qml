pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The face of an application tile (also the launchpad's and the start menu's): the icon
// where its view model placed it, the glass behind a circular icon, dimmed while the
// application is hidden, darkened while pressed.
Item {
    id: face

    required property AppTileViewModel model
    required property bool pressed
    property int iconPixelSize: 256

    Rectangle {
        objectName: "glass"
        visible: face.model.showsGlass
        // Hidden, it keeps its last place (not updated at every step of magnification).
        x: visible ? face.model.glassRect.x : 0
        y: visible ? face.model.glassRect.y : 0
        width: visible ? face.model.glassRect.width : 0
        height: visible ? face.model.glassRect.height : 0
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.14)
        border.color: Qt.rgba(1, 1, 1, 0.3)
        border.width: 1
    }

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
        opacity: face.model.iconOpacity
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
        fillMode: face.model.fills ? TileImage.PreserveAspectCrop : TileImage.PreserveAspectFit
        opacity: face.model.iconOpacity
        smooth: true
        mipmap: true
    }

    TileImage {
        objectName: "pressedIcon"
        x: visible ? face.model.iconRect.x : 0
        y: visible ? face.model.iconRect.y : 0
        width: visible ? face.model.iconRect.width : 0
        height: visible ? face.model.iconRect.height : 0
        source: (face.pressed || opacity > 0) ? face.model.pressedIconSource : ""
        sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
        fillMode: face.model.fills ? TileImage.PreserveAspectCrop : TileImage.PreserveAspectFit
        opacity: face.pressed ? face.model.iconOpacity : 0
        visible: opacity > 0
        smooth: true
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    }
}
