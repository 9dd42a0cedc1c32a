pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The start menu's pane: its switch, and the Finder tile's override beneath it.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    StartMenuSettingsViewModel {
        id: startMenu
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Repeater {
            model: startMenu.sections
            delegate: ColumnLayout {
                id: section
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 6

                Label {
                    Layout.leftMargin: 24
                    Layout.topMargin: 16
                    text: section.modelData.header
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
                        spacing: 6
                        Switch {
                            objectName: section.index === 0 ? "enableStartMenu" : "openFromFinderTile"
                            text: section.modelData.row.title
                            font.bold: section.index === 0
                            enabled: section.index === 0 || startMenu.finderTileToggleEnabled
                            checked: section.index === 0 ? startMenu.enablesStartMenu : startMenu.opensFromFinderTile
                            onToggled: {
                                if (section.index === 0)
                                    startMenu.enablesStartMenu = checked
                                else
                                    startMenu.opensFromFinderTile = checked
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: section.modelData.row.detail
                            wrapMode: Text.WordWrap
                            opacity: 0.6
                        }
                    }
                }
            }
        }
    }
}
