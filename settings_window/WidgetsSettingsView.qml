pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The installed widget plug-ins and the state of the widget catalogue.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    WidgetsSettingsViewModel {
        id: store
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label { Layout.leftMargin: 24; Layout.topMargin: 12; text: qsTr("Installed"); font.bold: true; opacity: 0.7 }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6
                Label {
                    objectName: "noEntries"
                    visible: store.entries.length === 0
                    text: qsTr("No widget plug-ins are installed.")
                    opacity: 0.6
                }
                Repeater {
                    model: store.entries
                    delegate: RowLayout {
                        required property var modelData
                        Label { text: modelData.name; font.bold: true }
                        Label { text: modelData.identifier; opacity: 0.6 }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Folder: ") + store.widgetsFolder
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 11
                    opacity: 0.6
                }
            }
        }

        Label { Layout.leftMargin: 24; Layout.topMargin: 12; text: qsTr("Store"); font.bold: true; opacity: 0.7 }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                BusyIndicator { visible: store.marketplaceState === "loading"; running: visible; implicitWidth: 24; implicitHeight: 24 }
                Label {
                    objectName: "marketplaceMessage"
                    Layout.fillWidth: true
                    text: store.marketplaceMessage
                    wrapMode: Text.Wrap
                    opacity: 0.6
                }
            }
        }
    }
}
