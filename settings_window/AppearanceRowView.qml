pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// One row of an appearance pane. The row's kind decides which controls it shows; a row
// that does not apply in the current state is hidden, a disabled one greys out.
ColumnLayout {
    id: row
    required property AppearancePaneModel pane
    required property int index
    required property string rowId
    required property string kind
    required property string label
    required property bool rowVisible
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
    required property int valueWidth
    required property color rowColor
    required property bool showsClear
    required property string fileName
    required property bool alphaBadge

    signal resetRequested()
    signal imageRequested(int row)
    signal colorRequested(int row, color current)

    objectName: row.kind + ":" + row.rowId
    visible: row.rowVisible
    enabled: row.rowEnabled
    spacing: 4

    Label {
        visible: row.kind === "header"
        Layout.topMargin: row.index > 0 ? 14 : 0
        text: row.label
        font.bold: true
        font.pixelSize: 15
    }

    Label {
        visible: row.kind === "title"
        Layout.topMargin: 8
        text: row.label
        font.bold: true
    }

    Label {
        objectName: "helpText:" + row.rowId
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        visible: row.kind === "help"
        text: row.label
        wrapMode: Text.Wrap
        font.pixelSize: 12
        opacity: 0.65
    }

    RowLayout {
        Layout.fillWidth: true
        visible: row.kind === "toggle" || row.kind === "colorToggle"
        spacing: 8
        Switch {
            objectName: "switch:" + row.rowId
            text: row.label
            font.bold: true
            checked: row.checked
            onToggled: row.pane.setChecked(row.index, checked)
        }
        Label {
            objectName: "alphaBadge"
            visible: row.alphaBadge
            text: "ALPHA"
            color: "orange"
            font.pixelSize: 9
            font.bold: true
            font.letterSpacing: 0.5
            leftPadding: 6
            rightPadding: 6
            topPadding: 2
            bottomPadding: 2
            Accessible.name: qsTr("Alpha feature")
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(1, 0.65, 0, 0.15)
                border.color: Qt.rgba(1, 0.65, 0, 0.4)
                border.width: 0.5
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: row.kind === "picker"
        Label {
            text: row.label
            font.bold: true
        }
        Item { Layout.fillWidth: true }
        ComboBox {
            objectName: "picker:" + row.rowId
            model: row.options
            currentIndex: row.choice
            onActivated: (index) => row.pane.setChoice(row.index, index)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: row.kind === "slider" || row.kind === "override"
        CheckBox {
            objectName: "override:" + row.rowId
            visible: row.kind === "override"
            Layout.preferredWidth: row.valueWidth > 48 ? 170 : 150
            text: row.label
            checked: row.checked
            onToggled: row.pane.setChecked(row.index, checked)
        }
        Label {
            visible: row.kind === "slider"
            Layout.preferredWidth: 170
            text: row.label
            font.bold: true
            elide: Text.ElideRight
        }
        Slider {
            objectName: "slider:" + row.rowId
            Layout.fillWidth: true
            enabled: row.controlEnabled
            from: row.minimum
            to: Math.max(row.minimum, row.maximum)
            stepSize: row.step
            snapMode: Slider.SnapAlways
            value: row.value
            Accessible.name: row.label
            onMoved: row.pane.setValue(row.index, value)
        }
        Label {
            objectName: "valueText:" + row.rowId
            Layout.preferredWidth: row.valueWidth
            horizontalAlignment: Text.AlignRight
            text: row.valueText
            opacity: 0.7
        }
    }

    RowLayout {
        visible: row.kind === "colorWell"
        Label { text: row.label }
        Button {
            objectName: "wellButton:" + row.rowId
            implicitWidth: 44
            implicitHeight: 22
            background: Rectangle {
                radius: 4
                color: row.rowColor
                border.color: Qt.rgba(0.5, 0.5, 0.5, 0.6)
            }
            onClicked: row.colorRequested(row.index, row.rowColor)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: row.kind === "image"
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            Label {
                visible: row.label !== ""
                text: row.label
            }
            Item {
                visible: row.label !== ""
                Layout.fillWidth: true
            }
            Button {
                objectName: "chooseImage:" + row.rowId
                text: qsTr("Choose Image...")
                onClicked: row.imageRequested(row.index)
            }
            Button {
                objectName: "clearImage:" + row.rowId
                visible: row.showsClear
                text: qsTr("Clear")
                onClicked: row.pane.clearImage(row.index)
            }
        }
        Label {
            objectName: "fileName:" + row.rowId
            Layout.fillWidth: true
            visible: row.fileName !== ""
            text: row.fileName
            elide: Text.ElideMiddle
            font.pixelSize: 12
            opacity: 0.65
        }
    }

    Button {
        objectName: "resetButton"
        visible: row.kind === "reset"
        text: row.label
        palette.buttonText: "#c0392b"
        onClicked: row.resetRequested()
    }
}
