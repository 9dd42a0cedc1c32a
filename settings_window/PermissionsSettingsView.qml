pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// For each permission: its status, how it was granted, what it is for, and buttons to
// open the desktop's settings, ask for it and forget a stored automation result (those
// the model offers here); then "Re-check Permissions".
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    PermissionsSettingsViewModel {
        id: permissions
    }

    function statusColor(name: string): color {
        return name === "green" ? "#2e9e48" : name === "orange" ? "#d9822b" : Qt.rgba(palette.text.r, palette.text.g, palette.text.b, 0.6)
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Repeater {
            model: permissions.blocks
            delegate: ColumnLayout {
                id: block
                required property var modelData
                objectName: "block-" + modelData.permission
                Layout.fillWidth: true
                spacing: 6

                Label {
                    Layout.leftMargin: 24
                    Layout.topMargin: 12
                    text: block.modelData.title
                    font.bold: true
                    opacity: 0.7
                }
                Frame {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 8
                        RowLayout {
                            Label { text: qsTr("Status"); font.bold: true }
                            Item { Layout.fillWidth: true }
                            Label { objectName: "status"; text: block.modelData.statusWord; color: pane.statusColor(block.modelData.statusColor) }
                        }
                        MenuSeparator { Layout.fillWidth: true; visible: block.modelData.methodName !== "" }
                        RowLayout {
                            visible: block.modelData.methodName !== ""
                            Label { text: qsTr("Access Via"); font.bold: true }
                            Item { Layout.fillWidth: true }
                            Label { objectName: "method"; text: block.modelData.methodName; opacity: 0.6 }
                        }
                        Label {
                            objectName: "explanation"
                            Layout.fillWidth: true
                            text: block.modelData.explanation
                            wrapMode: Text.Wrap
                            opacity: 0.6
                        }
                        RowLayout {
                            spacing: 12
                            visible: block.modelData.settingsTitle !== "" || block.modelData.requestTitle !== "" || block.modelData.showsForget
                            Button {
                                objectName: "openSettings"
                                visible: block.modelData.settingsTitle !== ""
                                text: block.modelData.settingsTitle
                                onClicked: permissions.openSystemSettings(block.modelData.permission)
                            }
                            Button {
                                objectName: "request"
                                visible: block.modelData.requestTitle !== ""
                                text: block.modelData.requestTitle
                                onClicked: permissions.request(block.modelData.permission)
                            }
                            Button {
                                objectName: "forget"
                                visible: block.modelData.showsForget
                                text: qsTr("Forget Status")
                                onClicked: permissions.forgetStatus(block.modelData.permission)
                            }
                        }
                    }
                }
            }
        }

        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 16
            Button {
                objectName: "recheck"
                text: qsTr("Re-check Permissions")
                onClicked: permissions.recheck()
            }
        }
    }
}
