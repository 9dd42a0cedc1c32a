pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles
import QtQuick.Window

// The tooltip beside a tile: a small frameless window of its own, outside the dock
// window, that never takes the focus or the pointer. Its presenter places it.
Window {
    id: window

    required property TileTooltipPopoverPresenter presenter

    objectName: "tileTooltip"
    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus | Qt.WindowTransparentForInput
    color: "transparent"
    visible: presenter.isPresented
    x: presenter.windowPosition.x
    y: presenter.windowPosition.y
    width: background.width
    height: background.height

    Binding {
        target: window.presenter
        property: "textSize"
        value: Qt.size(label.implicitWidth, label.implicitHeight)
    }

    Rectangle {
        id: background
        width: window.presenter.contentSize.width
        height: window.presenter.contentSize.height
        radius: 6
        color: Qt.rgba(0.16, 0.16, 0.17, 0.94)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 1

        Text {
            id: label
            objectName: "tooltipText"
            anchors.centerIn: parent
            text: window.presenter.title
            color: "white"
            font.pixelSize: 13
        }
    }
}
