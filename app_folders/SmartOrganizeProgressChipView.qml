import QtQuick
import QtQuick.Controls
import Palvo.AppFolders

// The smart organizer's progress chip: a spinning indicator and the message in a capsule
// at its natural size.
Item {
    id: chip

    required property SmartOrganizeProgressChipViewModel viewModel

    // From the parts themselves, so the size is known while the window is hidden.
    implicitWidth: spinner.width + row.spacing + message.implicitWidth + 28
    implicitHeight: Math.max(spinner.height, message.implicitHeight) + 18

    Rectangle {
        id: capsule
        objectName: "capsule"
        anchors.centerIn: parent
        width: chip.implicitWidth
        height: chip.implicitHeight
        radius: height / 2
        color: Qt.rgba(0.97, 0.97, 0.98, 0.92)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 1
    }

    Row {
        id: row
        anchors.centerIn: capsule
        spacing: 10
        BusyIndicator {
            id: spinner
            objectName: "spinner"
            width: 16
            height: 16
            running: chip.viewModel.isPresented
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: message
            objectName: "message"
            text: chip.viewModel.message
            font.pixelSize: 12
            font.weight: Font.Medium
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
