import QtQuick

// A small turning progress indicator; it runs only while visible.
Item {
    id: spinner
    property color color: "white"
    property real size: 18
    Rectangle {
        anchors.centerIn: parent
        width: spinner.size
        height: spinner.size
        radius: width / 2
        color: "transparent"
        border.width: Math.max(2, spinner.size / 8)
        border.color: Qt.rgba(spinner.color.r, spinner.color.g, spinner.color.b, 0.25)
        Rectangle {
            width: parent.border.width * 1.6
            height: width
            radius: width / 2
            color: spinner.color
            x: parent.width / 2 - width / 2
            y: -width * 0.2
        }
        RotationAnimation on rotation {
            running: spinner.visible
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
        }
    }
}
