pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow
import Palvo.Symbols

// The dock profiles: the switcher toggle, one row per profile and "Add Profile".
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    ProfilesSettingsViewModel {
        id: profiles
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label {
            Layout.fillWidth: true
            Layout.margins: 16
            text: profiles.introduction
            wrapMode: Text.Wrap
            opacity: 0.65
        }

        Label {
            Layout.leftMargin: 24
            text: qsTr("Switcher")
            font.bold: true
            opacity: 0.7
        }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: profiles.hideSwitcherLabel }
                    Label {
                        Layout.fillWidth: true
                        text: profiles.hideSwitcherHelp
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        opacity: 0.65
                    }
                }
                Switch {
                    objectName: "hideSwitcher"
                    checked: profiles.hidesProfileStrip
                    onToggled: profiles.hidesProfileStrip = checked
                }
            }
        }

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 8
            text: qsTr("Profiles")
            font.bold: true
            opacity: 0.7
        }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 4

                Repeater {
                    model: profiles
                    delegate: ColumnLayout {
                        id: row
                        required property string profileID
                        required property string name
                        required property string symbolName
                        required property bool isActive
                        objectName: "profile:" + row.profileID
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        Layout.bottomMargin: 2
                        spacing: 8

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12

                            ToolButton {
                                objectName: "symbol:" + row.profileID
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 28
                                contentItem: SymbolImage {
                                    objectName: "profileSymbol"
                                    implicitWidth: 16
                                    implicitHeight: 16
                                    symbol: row.symbolName
                                    color: pane.palette.text
                                }
                                ToolTip.visible: hovered
                                ToolTip.text: row.symbolName
                                background: Rectangle {
                                    radius: 6
                                    color: pane.palette.text
                                    opacity: 0.15
                                }
                                onClicked: symbolMenu.open()
                                Menu {
                                    id: symbolMenu
                                    Repeater {
                                        model: profiles.symbolChoices
                                        delegate: MenuItem {
                                            id: symbolChoice
                                            required property string modelData
                                            text: modelData
                                            contentItem: RowLayout {
                                                spacing: 8
                                                SymbolImage {
                                                    Layout.preferredWidth: 16
                                                    Layout.preferredHeight: 16
                                                    symbol: symbolChoice.modelData
                                                    color: symbolChoice.palette.text
                                                }
                                                Label { text: symbolChoice.modelData }
                                            }
                                            onTriggered: profiles.setProfileSymbol(row.profileID, modelData)
                                        }
                                    }
                                }
                            }
                            TextField {
                                objectName: "name:" + row.profileID
                                Layout.fillWidth: true
                                Layout.maximumWidth: 240
                                placeholderText: qsTr("Profile name")
                                text: row.name
                                onTextEdited: profiles.renameProfile(row.profileID, text)
                            }
                            Label {
                                objectName: "active:" + row.profileID
                                visible: row.isActive
                                text: "✔ " + qsTr("Active")
                                color: "#2e9d3a"
                            }
                            Button {
                                objectName: "switch:" + row.profileID
                                visible: !row.isActive
                                text: qsTr("Switch")
                                onClicked: profiles.activateProfile(row.profileID)
                            }
                            Item { Layout.fillWidth: true }
                            Button {
                                objectName: "duplicate:" + row.profileID
                                text: qsTr("Duplicate")
                                onClicked: profiles.duplicateProfile(row.profileID)
                            }
                            Button {
                                objectName: "delete:" + row.profileID
                                text: qsTr("Delete")
                                enabled: profiles.canDelete
                                onClicked: profiles.deleteProfile(row.profileID)
                            }
                        }
                        ProfileTriggersSection {
                            Layout.fillWidth: true
                            Layout.leftMargin: 40
                            profileID: row.profileID
                        }
                    }
                }
                Button {
                    objectName: "addProfile"
                    text: "+ " + qsTr("Add Profile")
                    onClicked: profiles.addProfile()
                }
            }
        }
    }
}
