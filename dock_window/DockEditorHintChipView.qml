import QtQuick
import Palvo.DockWindow
import Palvo.InputShape
import Palvo.Symbols

// The capsule beside the dock that says how to reach edit mode; a click dismisses it.
Item {
    id: chip

    required property DockEditorHintChipViewModel viewModel
    readonly property color foreground: palette.windowText

    SystemPalette { id: palette; colorGroup: SystemPalette.Active }

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 20
    opacity: viewModel.alpha
    Behavior on opacity { NumberAnimation { duration: chip.viewModel.fadeMilliseconds; easing.type: Easing.InOutQuad } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.92)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
        // Past the capsule's round ends the pointer reaches the windows below.
        InputArea { anchors.fill: parent; radius: parent.radius }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        SymbolImage { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; symbol: "arrow.up.left"; color: Qt.rgba(chip.foreground.r, chip.foreground.g, chip.foreground.b, 0.6) }
        Text {
            objectName: "hintText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.viewModel.text
            font.pixelSize: 12
            font.weight: Font.Medium
            maximumLineCount: 2
            horizontalAlignment: Text.AlignHCenter
            color: chip.foreground
        }
        SymbolImage { objectName: "closeHint"; anchors.verticalCenter: parent.verticalCenter; width: 9; height: 9; symbol: "xmark"; color: Qt.rgba(chip.foreground.r, chip.foreground.g, chip.foreground.b, 0.4) }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: chip.viewModel.dismiss()
    }
}
