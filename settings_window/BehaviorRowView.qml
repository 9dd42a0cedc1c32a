pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// One row of a behaviour pane. The row's kind decides which controls it shows; a
// disabled row greys out and keeps its value.
ColumnLayout {
    id: row
    required property BehaviorSettingsViewModel pane
    required property int index
    required property string rowId
    required property string kind
    required property string label
    required property string help
    required property bool rowEnabled
    required property bool controlEnabled
    required property bool checked
    required property int choice
    required property var options
    required property double value
    required property double minimum
    required property double maximum
    required property double step
    required property string valueText
    required property var subToggles
    required property string buttonLabel
    required property bool buttonEnabled

    signal resetRequested()

    objectName: "row:" + row.rowId
    spacing: 8
    Layout.topMargin: 4
    Layout.bottomMargin: 4

    RowLayout {
        Layout.fillWidth: true
        enabled: row.rowEnabled

        Switch {
            objectName: "switch:" + row.rowId
            visible: row.kind === "toggle" || row.kind === "shelve" || row.kind === "systemDock"
            enabled: row.controlEnabled
            text: row.label
            font.bold: true
            checked: row.checked
            onToggled: row.pane.setChecked(row.index, checked)
        }
        Label {
            visible: row.kind === "picker" || row.kind === "slider" || row.kind === "sizes" || row.kind === "reset" || row.kind === "note"
            text: row.label
            font.bold: true
        }
        Item { Layout.fillWidth: true }
        ComboBox {
            objectName: "picker:" + row.rowId
            visible: row.kind === "picker"
            enabled: row.controlEnabled
            model: row.options
            currentIndex: row.choice
            onActivated: (index) => row.pane.setChoice(row.index, index)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: row.kind === "slider"
        enabled: row.rowEnabled
        Slider {
            id: slider
            objectName: "slider:" + row.rowId
            Layout.fillWidth: true
            from: row.minimum
            to: row.maximum
            stepSize: row.step
            snapMode: Slider.SnapAlways
            value: row.value
            onMoved: row.pane.setValue(row.index, value)
        }
        Label {
            objectName: "valueText:" + row.rowId
            Layout.preferredWidth: 56
            horizontalAlignment: Text.AlignRight
            text: row.valueText
            opacity: 0.7
        }
    }

    Flow {
        Layout.fillWidth: true
        visible: row.subToggles.length > 0
        enabled: row.rowEnabled
        spacing: 12
        Repeater {
            model: row.subToggles
            delegate: CheckBox {
                required property var modelData
                required property int index
                text: modelData.label
                checked: modelData.checked
                enabled: modelData.enabled
                onToggled: row.pane.setSubToggle(row.index, index, checked)
            }
        }
    }

    Button {
        objectName: "resetButton"
        visible: row.kind === "reset"
        text: row.buttonLabel
        palette.buttonText: "#c0392b"
        onClicked: row.resetRequested()
    }

    Label {
        objectName: "help:" + row.rowId
        Layout.fillWidth: true
        visible: row.help !== ""
        enabled: row.rowEnabled
        text: row.help
        wrapMode: Text.Wrap
        font.pixelSize: 12
        opacity: 0.65
    }

    Button {
        objectName: "restoreSystemDockButton"
        visible: row.kind === "systemDock"
        enabled: row.buttonEnabled
        text: row.buttonLabel
        onClicked: row.pane.pressButton(row.index)
    }
}
