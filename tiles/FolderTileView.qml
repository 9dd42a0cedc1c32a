pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The face of a folder tile: the open plate with its chevron while the folder's popover
// or fan is up, the folder's icon, or the stack of its first items. The face watches
// its folder while it is shown.
Item {
    id: face

    required property FolderTileViewModel model
    property int iconPixelSize: 256

    Component.onCompleted: face.model.onScreen = true
    Component.onDestruction: face.model.onScreen = false

    Item {
        objectName: "openFace"
        visible: face.model.face === "open"
        // Hidden, it rests at no size rather than following every step of magnification.
        x: visible ? face.model.openPlateRect.x : 0
        y: visible ? face.model.openPlateRect.y : 0
        width: visible ? face.model.openPlateRect.width : 0
        height: visible ? face.model.openPlateRect.height : 0

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.16)
        }
        // The chevron, two strokes meeting at the bottom.
        Item {
            anchors.centerIn: parent
            width: 14
            height: 8
            opacity: 0.9
            Rectangle { x: 0; y: 3; width: 9; height: 2.5; radius: 1.25; color: "white"; rotation: 40; antialiasing: true }
            Rectangle { x: 5; y: 3; width: 9; height: 2.5; radius: 1.25; color: "white"; rotation: -40; antialiasing: true }
        }
    }

    TileImage {
        objectName: "folderIcon"
        visible: face.model.face === "folder"
        anchors.fill: parent
        anchors.margins: visible ? face.model.iconPadding : 0
        source: visible ? face.model.folderIconSource : ""
        sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
        fillMode: TileImage.PreserveAspectFit
        smooth: true
    }

    // The face updates each picture in place, so a change of the tile's size moves the
    // stacked pictures instead of building them anew.
    Repeater {
        objectName: "stack"
        model: face.model.face === "contents" ? face.model.stackEntries : []
        delegate: TileImage {
            required property FolderStackEntry modelData
            x: modelData.rect.x
            y: modelData.rect.y
            z: modelData.z
            width: modelData.rect.width
            height: modelData.rect.height
            opacity: modelData.opacity
            scale: modelData.scale
            source: modelData.source
            sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
            fillMode: TileImage.PreserveAspectFit
            smooth: true
        }
    }
}
