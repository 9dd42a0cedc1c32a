pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The settings window's content: the sidebar of sections and panes, and the selected
// pane under a bar with Back, Forward and the pane's title.
Page {
    id: root
    required property SettingsRootViewModel model

    Shortcut {
        sequence: "Ctrl+["
        enabled: root.model.canGoBack
        onActivated: root.model.goBack()
    }
    Shortcut {
        sequence: "Ctrl+]"
        enabled: root.model.canGoForward
        onActivated: root.model.goForward()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SettingsSidebar {
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            Layout.minimumWidth: 200
            Layout.maximumWidth: 260
            model: root.model
        }

        ToolSeparator {
            Layout.fillHeight: true
            orientation: Qt.Vertical
            padding: 0
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ToolBar {
                Layout.fillWidth: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 2
                    ToolButton {
                        objectName: "backButton"
                        text: "\u2039"
                        font.pixelSize: 20
                        enabled: root.model.canGoBack
                        ToolTip.text: qsTranslate("Palvo", "Back")
                        ToolTip.visible: hovered
                        onClicked: root.model.goBack()
                    }
                    ToolButton {
                        objectName: "forwardButton"
                        text: "\u203A"
                        font.pixelSize: 20
                        enabled: root.model.canGoForward
                        ToolTip.text: qsTranslate("Palvo", "Forward")
                        ToolTip.visible: hovered
                        onClicked: root.model.goForward()
                    }
                    Label {
                        objectName: "paneTitle"
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        text: root.model.selectedTitle
                        font.bold: true
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }
                }
            }

            Loader {
                id: detail
                objectName: "paneLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                source: root.model.paneSource
            }
            Binding {
                target: detail.item
                property: "paneID"
                value: root.model.selectedPane
                when: detail.status === Loader.Ready
            }
        }
    }
}
