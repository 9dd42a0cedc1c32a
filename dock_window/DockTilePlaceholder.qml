pragma ComponentBehavior: Bound
import QtQuick

// One tile at its frame: its application's icon, a plain rounded face for the kinds
// whose faces come later, or a divider's line.
Item {
    id: tile

    required property string tileId
    required property string kind
    required property rect frame
    required property rect faceRect
    required property real faceRadius
    required property rect dividerLine
    required property url iconSource
    required property int zOrder
    required property bool scrolls
    required property Item scrollContent
    required property Item container
    required property int iconPixelSize
    required property int animationMilliseconds
    required property bool animates

    objectName: "tile:" + tileId
    parent: scrolls ? scrollContent : container
    x: frame.x
    y: frame.y
    width: frame.width
    height: frame.height
    z: zOrder

    Behavior on x {
        enabled: tile.animates
        NumberAnimation { duration: tile.animationMilliseconds; easing.type: Easing.InOutQuad }
    }
    Behavior on y {
        enabled: tile.animates
        NumberAnimation { duration: tile.animationMilliseconds; easing.type: Easing.InOutQuad }
    }

    Image {
        objectName: "icon"
        visible: tile.kind !== "divider" && tile.iconSource.toString() !== ""
        x: tile.faceRect.x
        y: tile.faceRect.y
        width: tile.faceRect.width
        height: tile.faceRect.height
        source: tile.iconSource
        sourceSize: Qt.size(tile.iconPixelSize, tile.iconPixelSize)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Rectangle {
        objectName: "face"
        visible: tile.kind !== "divider" && tile.iconSource.toString() === ""
        x: tile.faceRect.x
        y: tile.faceRect.y
        width: tile.faceRect.width
        height: tile.faceRect.height
        radius: tile.faceRadius
        color: Qt.rgba(1, 1, 1, 0.28)
        border.color: Qt.rgba(1, 1, 1, 0.4)
        border.width: 1
    }

    Rectangle {
        objectName: "dividerLine"
        visible: tile.kind === "divider"
        x: tile.dividerLine.x
        y: tile.dividerLine.y
        width: tile.dividerLine.width
        height: tile.dividerLine.height
        color: Qt.rgba(1, 1, 1, 0.45)
    }
}
