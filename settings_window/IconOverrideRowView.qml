pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One icon override row: preview, what it replaces, which file is in use, the buttons
// and, while an override is set, the padding slider.
ColumnLayout {
    id: row
    required property var rowData
    required property var model
    objectName: "overrideRow:" + row.rowData.kind + ":" + row.rowData.key
    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Image {
            objectName: "preview"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            source: row.rowData.previewSource
            sourceSize: Qt.size(72, 72)
            fillMode: Image.PreserveAspectFit
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.rowData.title
                font.bold: true
                elide: Text.ElideRight
            }
            TextEdit {
                Layout.fillWidth: true
                visible: row.rowData.kind !== "folder"
                text: row.rowData.subtitle
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 11
                color: palette.text
                opacity: 0.65
            }
            Label {
                Layout.fillWidth: true
                visible: row.rowData.kind === "folder"
                text: row.rowData.subtitle
                elide: Text.ElideMiddle
                font.pixelSize: 11
                opacity: 0.65
            }
            Label {
                objectName: "overrideLine"
                visible: row.rowData.overrideLine !== ""
                text: row.rowData.overrideLine
                font.pixelSize: 11
                opacity: 0.65
            }
        }
        RowLayout {
            spacing: 8
            Button {
                objectName: "choose"
                text: qsTr("Choose Image...")
                flat: true
                onClicked: row.model.chooseImage(row.rowData.kind, row.rowData.key)
            }
            Button {
                objectName: "useTheme"
                visible: row.rowData.themeIconAvailable
                text: qsTr("Use Theme Icon")
                flat: true
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Pin the active theme's icon for this app as your override. Without this, the theme icon already applies; pinning it preserves the choice if you switch themes.")
                onClicked: row.model.useThemeIcon(row.rowData.key)
            }
            Button {
                objectName: "clear"
                visible: row.rowData.hasOverride
                text: qsTr("Clear")
                flat: true
                onClicked: row.model.clear(row.rowData.kind, row.rowData.key)
            }
        }
    }
    RowLayout {
        visible: row.rowData.hasOverride
        spacing: 8
        Label {
            text: qsTr("Padding")
            font.pixelSize: 11
            opacity: 0.65
        }
        Slider {
            objectName: "padding"
            Layout.preferredWidth: 200
            from: 0
            to: 0.5
            stepSize: 0.01
            value: row.rowData.padding
            // Stored when the drag ends (and on each key step): a store write rebuilds
            // the rows, which would end a drag in its middle.
            onPressedChanged: if (!pressed) row.model.setPadding(row.rowData.kind, row.rowData.key, value)
            onMoved: if (!pressed) row.model.setPadding(row.rowData.kind, row.rowData.key, value)
        }
        Label {
            objectName: "percent"
            Layout.preferredWidth: 36
            horizontalAlignment: Text.AlignRight
            text: row.rowData.percentText
            font.pixelSize: 11
            font.family: "monospace"
            opacity: 0.65
        }
    }
}
