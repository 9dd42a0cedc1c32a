pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Palvo.InputShape
import Palvo.Tiles

// The fan of a folder tile: a column of its items rising out of the tile, each an icon
// with its name on a pill to the left. Rows spring out one after the other from the
// lowest and fall back the same way. The dock has one such window, pointed at the
// presenter of the tile whose fan shows.
Window {
    id: window

    property FolderFanPresenter presenter: null

    objectName: "folderFan"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    visible: presenter !== null && presenter.isShown
    x: presenter ? presenter.windowFrame.x : 0
    y: presenter ? presenter.windowFrame.y : 0
    width: presenter ? Math.max(1, presenter.windowFrame.width) : 1
    height: presenter ? Math.max(1, presenter.windowFrame.height) : 1
    // Escape reaches the fan while it is up.
    onVisibleChanged: if (visible) requestActivate()

    Item {
    anchors.fill: parent
    Repeater {
        model: window.presenter ? window.presenter.rows : []
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool expanded: window.presenter !== null && window.presenter.isExpanded
            readonly property real iconSize: window.presenter ? window.presenter.iconSize : 0
            objectName: "fanRow:" + modelData.title
            width: window.width
            height: iconSize
            x: modelData.centerX - width / 2
            y: modelData.centerY - height / 2 + offset
            z: -modelData.index
            property real offset: expanded ? 0 : modelData.foldedOffset
            Behavior on offset {
                SequentialAnimation {
                    PauseAnimation { duration: row.modelData.delay }
                    SpringAnimation { spring: 5; damping: 0.4; epsilon: 0.5 }
                }
            }

            Rectangle {
                id: pill
                anchors.right: icon.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(140, label.implicitWidth + 20)
                height: label.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(0.15, 0.15, 0.17, 0.92)
                border.color: Qt.rgba(1, 1, 1, 0.2)
                opacity: row.expanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                // Only the pills and the icons take the pointer: beside them it reaches
                // the windows below.
                InputArea { anchors.fill: parent; radius: pill.radius }
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 120)
                    text: row.modelData.title
                    color: "white"
                    font.pixelSize: 13
                    elide: Text.ElideMiddle
                }
            }
            Image {
                id: icon
                anchors.right: parent.right
                width: row.iconSize
                height: row.iconSize
                source: row.modelData.source
                sourceSize: Qt.size(256, 256)
                fillMode: Image.PreserveAspectFit
                smooth: true
                opacity: row.expanded ? 1 : row.modelData.foldedOpacity
                InputArea { anchors.fill: parent }
            }
            TapHandler {
                enabled: window.presenter !== null && window.presenter.acceptsInput
                onTapped: window.presenter.openItem(row.modelData.index)
            }
        }
    }
}
}
