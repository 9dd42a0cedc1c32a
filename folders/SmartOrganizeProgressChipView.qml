import QtQuick
import QtQuick.Controls
import Palvo.AppFolders

// The smart organizer's progress chip: a spinning indicator and the message in a capsule
// at its natural size.
Item {
    id: chip

    required property SmartOrganizeProgressChipViewModel viewModel

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 18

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
            objectName: "spinner"
            width: 16
            height: 16
            running: chip.viewModel.isPresented
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "message"
            text: chip.viewModel.message
            font.pixelSize: 12
            font.weight: Font.Medium
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
