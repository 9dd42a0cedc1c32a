import QtQuick
import QtQuick.Controls

// The rename dialog of a folder, above everything else.
Item {
    id: dialog
    required property QtObject vm
    required property color primary
    objectName: "renameDialog"
    anchors.fill: parent
    z: 2
    visible: opacity > 0
    opacity: vm.showsRenameDialog ? 1 : 0
    scale: vm.showsRenameDialog ? 1 : 0.96
    Behavior on opacity { NumberAnimation { duration: 160 } }
    Behavior on scale { NumberAnimation { duration: 160 } }
    onVisibleChanged: if (vm.showsRenameDialog) nameField.forceActiveFocus()
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.35
        MouseArea {
            anchors.fill: parent
            onClicked: vm.finishRenameDialog(false)
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 340
        height: dialogColumn.implicitHeight + 40
        radius: 14
        color: dialog.primary.hslLightness > 0.5 ? Qt.rgba(0.16, 0.16, 0.18, 0.96) : Qt.rgba(0.96, 0.96, 0.97, 0.96)
        border.width: 1
        border.color: Qt.rgba(dialog.primary.r, dialog.primary.g, dialog.primary.b, 0.08)
        MouseArea { anchors.fill: parent }
        Column {
            id: dialogColumn
            x: 20; y: 20
            width: parent.width - 40
            spacing: 12
            Text {
                text: qsTr("Rename Folder")
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: dialog.primary
            }
            TextField {
                id: nameField
                objectName: "renameField"
                width: parent.width
                placeholderText: qsTr("Name")
                font.pixelSize: 17
                text: vm.renameDraft
                onTextEdited: vm.renameDraft = text
                onAccepted: if (vm.canSaveRename) vm.finishRenameDialog(true)
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Button {
                    objectName: "renameCancel"
                    text: qsTr("Cancel")
                    onClicked: vm.finishRenameDialog(false)
                }
                Button {
                    objectName: "renameSave"
                    text: qsTr("Save")
                    highlighted: true
                    enabled: vm.canSaveRename
                    onClicked: vm.finishRenameDialog(true)
                }
            }
        }
    }
}
