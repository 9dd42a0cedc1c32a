pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The window management pane: the window switcher, its action keys, and the tiles'
// window previews.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    WindowManagementSettingsViewModel {
        id: settings
    }

    component SectionTitle: Label {
        Layout.leftMargin: 24
        Layout.topMargin: 16
        font.bold: true
        opacity: 0.7
    }
    component Detail: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        opacity: 0.6
    }
    component KeyRow: RowLayout {
        id: keyRow
        property string title
        property string keyLabel
        property int which
        property bool recording
        Layout.fillWidth: true
        Label { text: keyRow.title; Layout.fillWidth: true }
        Button {
            objectName: "keyRecorder" + keyRow.which
            text: keyRow.keyLabel
            highlighted: keyRow.recording
            focus: keyRow.recording
            onClicked: keyRow.recording ? settings.stopRecordingKey() : settings.startRecordingKey(keyRow.which)
            Keys.onPressed: (event) => { event.accepted = settings.handleRecordedKey(event.key) }
        }
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        SectionTitle { text: qsTr("Window Switcher") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8
                Switch {
                    objectName: "enableWindowSwitcher"
                    text: qsTr("Enable Window Switcher")
                    font.bold: true
                    checked: settings.enablesWindowSwitcher
                    onToggled: settings.enablesWindowSwitcher = checked
                }
                RowLayout {
                    enabled: settings.enablesWindowSwitcher
                    Label { text: qsTr("Shortcut"); Layout.fillWidth: true }
                    ShortcutRecorderControl {
                        objectName: "switcherShortcut"
                        keyCode: settings.shortcutKeyCode
                        modifierFlags: settings.shortcutModifierFlags
                        hasResetShortcut: true
                        resetKeyCode: settings.resetKeyCode
                        resetModifierFlags: settings.resetModifierFlags
                        onRecordingChanged: settings.isRecordingShortcut = recording
                        refused: settings.shortcutRefused
                        onShortcutChosen: (keyCode, modifierFlags) => settings.storeShortcut(keyCode, modifierFlags)
                    }
                }
                Detail {
                    objectName: "shortcutRefused"
                    visible: settings.shortcutRefused
                    text: settings.shortcutRefusedText
                    color: "#d0302a"
                    opacity: 1
                }
                Switch {
                    objectName: "includesMinimizedWindows"
                    text: qsTr("List Minimized Windows in Switcher & Previews")
                    checked: settings.includesMinimizedWindows
                    onToggled: settings.includesMinimizedWindows = checked
                }
                Switch {
                    objectName: "showsFocusPreview"
                    enabled: settings.enablesWindowSwitcher
                    text: qsTr("Preview the Selected Window")
                    checked: settings.showsFocusPreview
                    onToggled: settings.showsFocusPreview = checked
                }
                RowLayout {
                    enabled: settings.enablesWindowSwitcher
                    Label { text: qsTr("Preview Mode"); Layout.fillWidth: true }
                    ComboBox {
                        objectName: "previewMode"
                        model: settings.previewModeTitles
                        currentIndex: settings.previewModeIndex
                        onActivated: (index) => settings.previewModeIndex = index
                    }
                }
                Detail { text: settings.previewModeDetail }
                RowLayout {
                    enabled: settings.enablesWindowSwitcher
                    Label { text: qsTr("Layout"); Layout.fillWidth: true }
                    ComboBox {
                        objectName: "switcherLayout"
                        model: settings.layoutTitles
                        currentIndex: settings.switcherLayoutIndex
                        onActivated: (index) => settings.switcherLayoutIndex = index
                    }
                }
                Detail { text: settings.switcherLayoutDetail }
            }
        }

        SectionTitle { text: qsTr("Action Keys") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            enabled: settings.enablesWindowSwitcher
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                KeyRow { title: qsTr("Minimize"); which: 0; keyLabel: settings.minimizeKeyLabel; recording: settings.isRecordingMinimizeKey }
                KeyRow { title: qsTr("Close"); which: 1; keyLabel: settings.closeKeyLabel; recording: settings.isRecordingCloseKey }
                KeyRow { title: qsTr("Zoom"); which: 2; keyLabel: settings.zoomKeyLabel; recording: settings.isRecordingZoomKey }
                Detail { text: qsTr("Press a key while the switcher is open to act on the selected window.") }
            }
        }

        SectionTitle { text: qsTr("Window Previews") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                RowLayout {
                    Label { text: qsTr("Hover Delay"); Layout.fillWidth: true }
                    Slider {
                        objectName: "previewDelay"
                        from: 0
                        to: 3
                        stepSize: 0.1
                        value: settings.previewHoverDelay
                        onMoved: settings.previewHoverDelay = value
                    }
                    Label { text: settings.previewHoverDelayText }
                }
                RowLayout {
                    Label { text: qsTr("Layout"); Layout.fillWidth: true }
                    ComboBox {
                        objectName: "previewLayout"
                        model: settings.layoutTitles
                        currentIndex: settings.previewLayoutIndex
                        onActivated: (index) => settings.previewLayoutIndex = index
                    }
                }
                Detail { text: settings.previewLayoutDetail }
                Detail { objectName: "screenRecording"; text: settings.screenRecordingText }
            }
        }
    }
}
