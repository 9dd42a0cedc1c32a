pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The launchpad's pane: availability, shortcut, layout and backdrop. The inspector beside
// the open launchpad shows it without the availability section.
ScrollView {
    id: pane
    property string paneID
    property alias hidesAvailabilitySection: launchpad.hidesAvailabilitySection

    clip: true
    contentWidth: availableWidth

    LaunchpadSettingsViewModel {
        id: launchpad
    }

    component SectionHeader: Label {
        Layout.leftMargin: 24
        Layout.topMargin: 16
        font.bold: true
        opacity: 0.7
    }
    component Note: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        opacity: 0.6
    }
    component Section: Frame {
        default property alias content: column.data
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
        }
    }
    component ValueRow: RowLayout {
        property string title
        property string value
        Layout.fillWidth: true
        Label { text: parent.title }
        Item { Layout.fillWidth: true }
        Label { text: parent.value; opacity: 0.6 }
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        SectionHeader { text: qsTr("Availability"); visible: !launchpad.hidesAvailabilitySection }
        Section {
            visible: !launchpad.hidesAvailabilitySection
            Switch {
                objectName: "enableLaunchpad"
                text: qsTr("Enable Launchpad")
                font.bold: true
                checked: launchpad.enablesLaunchpad
                onToggled: launchpad.enablesLaunchpad = checked
            }
            Note { text: qsTr("Turn Palvo's Launchpad overlay on or off without removing its shortcut or layout preferences.") }
        }

        SectionHeader { text: qsTr("Shortcut") }
        Section {
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label { text: qsTr("Global Shortcut"); font.bold: true }
                    Note { text: qsTr("Optionally assign a global shortcut that toggles Palvo's Launchpad overlay from anywhere.") }
                }
                ShortcutRecorderControl {
                    objectName: "launchpadShortcut"
                    enabled: launchpad.controlsEnabled
                    keyCode: launchpad.shortcutKeyCode
                    modifierFlags: launchpad.shortcutModifierFlags
                    hasResetShortcut: false
                    onRecordingChanged: launchpad.isRecordingShortcut = recording
                    onShortcutChosen: (keyCode, modifierFlags) => launchpad.storeShortcut(keyCode, modifierFlags)
                }
            }
            Note { text: qsTr("Leave this unset if you only want to open Launchpad from the Palvo tile or context menu.") }
        }

        SectionHeader { text: qsTr("Layout") }
        Section {
            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Scroll Direction") }
                Item { Layout.fillWidth: true }
                Row {
                    objectName: "scrollDirection"
                    enabled: launchpad.controlsEnabled
                    Repeater {
                        model: launchpad.axisTitles
                        delegate: Button {
                            required property int index
                            required property string modelData
                            text: modelData
                            checkable: true
                            checked: launchpad.axisIndex === index
                            onClicked: launchpad.axisIndex = index
                        }
                    }
                }
            }
            Note { text: launchpad.axisDetail }
            MenuSeparator { Layout.fillWidth: true }
            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Grid Columns") }
                Item { Layout.fillWidth: true }
                SpinBox {
                    objectName: "gridColumns"
                    enabled: launchpad.controlsEnabled
                    from: 1; to: 12
                    value: launchpad.columns
                    onValueModified: launchpad.columns = value
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Grid Rows") }
                Item { Layout.fillWidth: true }
                SpinBox {
                    objectName: "gridRows"
                    enabled: launchpad.rowsEnabled
                    from: 1; to: 10
                    value: launchpad.rows
                    onValueModified: launchpad.rows = value
                }
            }
            Note { text: qsTr("Sets the Launchpad grid dimensions. Palvo uses these counts when the icons fit on screen, defaulting to 7 columns × 5 rows. Row count is ignored when scroll direction is continuous.") }
            MenuSeparator { Layout.fillWidth: true }
            ValueRow { title: qsTr("Icon Size"); value: launchpad.iconSizeText }
            Slider {
                objectName: "iconSize"
                Layout.fillWidth: true
                enabled: launchpad.controlsEnabled
                from: 48; to: 192; stepSize: 1
                value: launchpad.iconSize
                onMoved: launchpad.iconSize = value
            }
            Note { text: qsTr("Maximum icon edge on a 1440p screen. Smaller displays scale down from this value; larger ones are clamped to it. Default is 128 pt.") }
            MenuSeparator { Layout.fillWidth: true }
            ValueRow { title: qsTr("Column Spacing"); value: launchpad.columnSpacingText }
            Slider {
                objectName: "columnSpacing"
                Layout.fillWidth: true
                enabled: launchpad.controlsEnabled
                from: 0; to: 96; stepSize: 1
                value: launchpad.columnSpacing
                onMoved: launchpad.columnSpacing = value
            }
            Note { text: qsTr("Horizontal gap between icons at the reference height. Lower values pack icons tighter, higher values spread them out.") }
        }

        SectionHeader { text: qsTr("Appearance") }
        Section {
            ValueRow { title: qsTr("Transparency"); value: launchpad.transparencyText }
            Slider {
                objectName: "transparency"
                Layout.fillWidth: true
                enabled: launchpad.controlsEnabled
                from: 0; to: 1; stepSize: 0.01
                value: launchpad.transparency
                onMoved: launchpad.transparency = value
            }
            Note { text: qsTr("Adjusts how transparent the Launchpad backdrop is. Lower values darken the screen behind the grid; higher values let more of your desktop show through.") }
        }
        Section {
            Label { text: qsTr("Background Image"); font.bold: true }
            RowLayout {
                Button {
                    objectName: "chooseImage"
                    text: qsTr("Choose Image…")
                    enabled: launchpad.controlsEnabled
                    onClicked: launchpad.chooseBackgroundImage()
                }
                Button {
                    objectName: "useDesktopWallpaper"
                    visible: launchpad.showsUseDesktopWallpaper
                    text: qsTr("Use Desktop Wallpaper")
                    onClicked: launchpad.useDesktopWallpaper()
                }
            }
            Label {
                objectName: "backgroundImageFileName"
                visible: launchpad.backgroundImageFileName !== ""
                text: launchpad.backgroundImageFileName
                opacity: 0.6
            }
            Note { text: qsTr("Pick an image to render behind the Launchpad grid. When unset, Palvo uses the current desktop wallpaper. Combined with the transparency slider for the dim overlay above it.") }
            Switch {
                objectName: "blurBackgroundImage"
                text: qsTr("Blur Background Image")
                enabled: launchpad.controlsEnabled
                checked: launchpad.blursBackgroundImage
                onToggled: launchpad.blursBackgroundImage = checked
            }
            Note { text: qsTr("Turn off to render the chosen image crisp. Default is on to soften the desktop wallpaper into a neutral backdrop.") }
        }
        Item { Layout.preferredHeight: 16 }
    }
}
