pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// "Check for Updates…", the two automatic switches and the check interval.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    UpdatesSettingsViewModel {
        id: updates
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 12
            text: qsTr("Updates")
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
                spacing: 12
                RowLayout {
                    Layout.topMargin: 4
                    Button {
                        objectName: "checkButton"
                        text: qsTr("Check for Updates\u2026")
                        enabled: updates.canCheckForUpdates
                        onClicked: updates.checkForUpdates()
                    }
                    Item { Layout.fillWidth: true }
                }
                Switch {
                    objectName: "automaticChecks"
                    text: qsTr("Automatically Check for Updates")
                    font.bold: true
                    checked: updates.automaticallyChecksForUpdates
                    onToggled: updates.automaticallyChecksForUpdates = checked
                }
                Switch {
                    objectName: "automaticDownloads"
                    text: qsTr("Automatically Download Updates")
                    font.bold: true
                    enabled: updates.downloadsEnabled
                    checked: updates.automaticallyDownloadsUpdates
                    onToggled: updates.automaticallyDownloadsUpdates = checked
                }
                Label {
                    objectName: "downloadsNote"
                    Layout.fillWidth: true
                    visible: updates.downloadsNote !== ""
                    text: updates.downloadsNote
                    wrapMode: Text.Wrap
                    opacity: 0.6
                }
                RowLayout {
                    Label { text: qsTr("Check Interval"); font.bold: true }
                    Item { Layout.fillWidth: true }
                    ComboBox {
                        objectName: "interval"
                        enabled: updates.scheduleEnabled
                        model: updates.intervalNames
                        currentIndex: updates.intervalIndex
                        displayText: updates.intervalName
                        onActivated: index => updates.intervalIndex = index
                    }
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    text: updates.note
                    wrapMode: Text.Wrap
                    opacity: 0.6
                }
            }
        }
    }
}
