import QtQuick

// A themed tile background: an image filling the frame (aspect kept) or a colour,
// within rounded corners.
Item {
    id: background

    property color fillColor: "transparent"
    property url image
    property real radius: 0

    Rectangle {
        anchors.fill: parent
        visible: background.image.toString() === ""
        radius: background.radius
        color: background.fillColor
    }

    Image {
        anchors.fill: parent
        visible: background.image.toString() !== ""
        source: visible ? background.image : ""
        fillMode: Image.PreserveAspectCrop
        clip: true
    }
}
