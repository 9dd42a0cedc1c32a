import QtQuick

// A square application icon that loads without blocking, with a faint rounded
// placeholder until it arrives; `padding` adds an empty margin on every edge.
Item {
    id: icon
    property url source
    property real side: 64
    property real padding: 0
    property color primary: "white"

    implicitWidth: side + 2 * padding
    implicitHeight: side + 2 * padding
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        x: icon.padding; y: icon.padding
        width: icon.side; height: icon.side
        radius: 0.22 * icon.side
        color: icon.primary
        opacity: image.status === Image.Ready ? 0 : 0.06
    }
    Image {
        id: image
        objectName: "iconImage"
        x: icon.padding; y: icon.padding
        width: icon.side; height: icon.side
        source: icon.source
        sourceSize: Qt.size(Math.ceil(icon.side * Screen.devicePixelRatio), Math.ceil(icon.side * Screen.devicePixelRatio))
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
}
