import QtQuick
import QtQuick.Window
import Palvo.InputShape
import Palvo.Tiles

// The preview of an item of a folder popover: an image as itself, a text file as its
// first lines, anything else as its icon and name. Escape, Space or a click outside
// closes it.
Window {
    id: window

    property FolderQuickLookController controller: null

    objectName: "folderPreview"
    title: controller ? controller.title : ""
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    visible: controller !== null && controller.isPresented
    width: controller ? controller.contentSize.width : 320
    height: controller ? controller.contentSize.height + 36 : 260
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    // Keys go to the surface while it is up (Space previews, Escape closes).
    onVisibleChanged: if (visible) requestActivate()

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.12, 0.12, 0.13, 0.97)
        border.color: Qt.rgba(1, 1, 1, 0.18)
        // Past the rounded corners the pointer reaches the windows below.
        InputArea { anchors.fill: parent; radius: background.radius }

        Text {
            id: caption
            x: 12
            y: 9
            width: parent.width - 24
            text: window.title
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
        }

        Item {
            id: body
            x: 8
            y: 36
            width: parent.width - 16
            height: parent.height - 44

            Image {
                objectName: "previewImage"
                visible: window.controller !== null && window.controller.kind !== "text"
                anchors.fill: parent
                anchors.margins: window.controller && window.controller.kind === "icon" ? 40 : 0
                source: visible ? window.controller.imageSource : ""
                sourceSize: Qt.size(1024, 1024)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
            }
            Rectangle {
                visible: window.controller !== null && window.controller.kind === "text"
                anchors.fill: parent
                color: "white"
                radius: 4
                clip: true
                Text {
                    objectName: "previewText"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    text: window.controller ? window.controller.text : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: "#202020"
                }
            }
        }
    }
}
