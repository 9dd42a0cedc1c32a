pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles
import QtQuick.Window

// The tooltip beside a tile: a small frameless window of its own, outside the dock
// window, that never takes the focus or the pointer. The dock has one, which
// `TileTooltipHost` points at the presenter of the tile whose tooltip shows and moves
// where that presenter places it.
Window {
    id: window

    property TileTooltipPopoverPresenter presenter: null

    objectName: "tileTooltip"
    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus | Qt.WindowTransparentForInput
    color: "transparent"
    // `TileTooltipHost` shows, hides, places and sizes it (at the size of `background`).

    Binding {
        target: window.presenter
        when: window.presenter !== null
        property: "textSize"
        value: Qt.size(label.implicitWidth, label.implicitHeight)
    }

    Rectangle {
        id: background
        width: window.presenter ? window.presenter.contentSize.width : 0
        height: window.presenter ? window.presenter.contentSize.height : 0
        radius: 6
        color: Qt.rgba(0.16, 0.16, 0.17, 0.94)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 1

        Text {
            id: label
            objectName: "tooltipText"
            anchors.centerIn: parent
            text: window.presenter ? window.presenter.title : ""
            color: "white"
            font.pixelSize: 13
        }
    }
}
