pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The applications hidden from the dock, each with a button that shows it again.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    HiddenAppsSettingsViewModel {
        id: hidden
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: hidden.sectionTitle
            font.bold: true
            opacity: 0.7
        }

        Frame {
            Layout.fillWidth: true
            Layout.margins: 16

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: hidden.explanation
                    wrapMode: Text.Wrap
                    opacity: 0.65
                }
                Label {
                    objectName: "emptyState"
                    visible: hidden.isEmpty
                    text: hidden.emptyText
                    opacity: 0.65
                }
                Repeater {
                    model: hidden
                    delegate: RowLayout {
                        id: entry
                        required property string bundleIdentifier
                        required property string displayName
                        required property string subtitle
                        required property url iconSource
                        objectName: "hiddenApp:" + entry.bundleIdentifier
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        Layout.bottomMargin: 4
                        spacing: 12

                        Image {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            source: entry.iconSource
                            sourceSize: Qt.size(72, 72)
                            fillMode: Image.PreserveAspectFit
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: entry.displayName
                                font.bold: true
                            }
                            TextEdit {
                                Layout.fillWidth: true
                                text: entry.subtitle
                                readOnly: true
                                selectByMouse: true
                                font.pixelSize: 11
                                color: pane.palette.text
                                opacity: 0.65
                            }
                        }
                        Button {
                            objectName: "restore:" + entry.bundleIdentifier
                            text: hidden.restoreLabel
                            onClicked: hidden.restoreApp(entry.bundleIdentifier)
                        }
                    }
                }
            }
        }
    }
}
