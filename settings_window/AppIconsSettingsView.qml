pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// Custom icons for the Trash, folder tiles, the launchpad and start menu tiles, the
// applications the dock knows and the other installed applications.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    AppIconsSettingsViewModel {
        id: icons
    }

    component Section: ColumnLayout {
        id: section
        required property string title
        property var rows: []
        property string emptyText: ""
        property bool busy: false
        default property alias extra: tail.data
        Layout.fillWidth: true
        spacing: 6

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 12
            text: section.title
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
                Label {
                    Layout.fillWidth: true
                    text: icons.sectionDescription(section.title)
                    wrapMode: Text.Wrap
                    opacity: 0.65
                }
                Repeater {
                    model: section.rows
                    delegate: IconOverrideRowView {
                        required property var modelData
                        rowData: modelData
                        model: icons
                    }
                }
                Label {
                    objectName: "empty:" + section.title
                    visible: !section.busy && section.rows.length === 0 && section.emptyText !== ""
                    Layout.fillWidth: true
                    text: section.emptyText
                    wrapMode: Text.Wrap
                    opacity: 0.65
                }
                ColumnLayout {
                    id: tail
                    Layout.fillWidth: true
                }
            }
        }
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 4

        Section { title: "Trash"; rows: icons.trashRows }
        Section {
            title: "Folders"
            rows: icons.folderRows
            emptyText: qsTr("No folder tiles are currently in the dock.")
        }
        Section { title: "Launchpad"; rows: icons.launchpadRows }
        Section { title: "Start Menu"; rows: icons.startMenuRows }
        Section {
            title: "Overrides"
            rows: icons.knownAppRows
            emptyText: qsTr("No apps are currently available for icon overrides.")
        }
        Section {
            title: "Other Apps"
            rows: icons.otherAppsLoaded ? icons.otherAppRows : []
            busy: !icons.otherAppsLoaded
            emptyText: icons.otherAppsEmptyText

            RowLayout {
                objectName: "scanning"
                visible: !icons.otherAppsLoaded
                spacing: 8
                BusyIndicator {
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                Label {
                    text: qsTr("Scanning…")
                    opacity: 0.65
                }
            }
        }
        Item { Layout.preferredHeight: 16 }
    }
}
