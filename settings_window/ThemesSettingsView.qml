pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Palvo.SettingsWindow

// The themes pane: the active theme and the override notice, the installed themes, and
// import, export, the themes folder and a rescan.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    ThemesPaneModel {
        id: themes
    }

    component Tag: Label {
        id: tag
        property color fill
        font.pixelSize: 10
        font.weight: Font.DemiBold
        leftPadding: 6
        rightPadding: 6
        topPadding: 2
        bottomPadding: 2
        background: Rectangle {
            radius: height / 2
            color: tag.fill
        }
    }

    component Badge: Rectangle {
        id: badge
        property color tint
        property string image
        width: 96
        height: 54
        radius: 8
        clip: true
        color: badge.tint.a > 0 ? badge.tint : Qt.rgba(0.5, 0.5, 0.5, 0.2)
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.5)
        border.width: 0.5
        Image {
            anchors.fill: parent
            anchors.margins: 0.5
            visible: badge.image !== ""
            source: badge.image
            fillMode: Image.PreserveAspectCrop
            cache: false
            asynchronous: false
        }
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: qsTr("Active")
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
                spacing: 10
                RowLayout {
                    objectName: "activeTheme"
                    visible: themes.hasActiveTheme
                    spacing: 12
                    Badge {
                        tint: themes.activeTint
                        image: themes.activeImage
                    }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            text: themes.activeName
                            font.bold: true
                        }
                        Label {
                            visible: themes.activeAuthor !== ""
                            text: qsTr("by ") + themes.activeAuthor
                            font.pixelSize: 11
                            opacity: 0.65
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    Button {
                        objectName: "deactivateActive"
                        text: qsTr("Deactivate")
                        onClicked: themes.deactivate()
                    }
                }
                Label {
                    objectName: "noActiveTheme"
                    visible: !themes.hasActiveTheme
                    text: qsTr("No theme is active. Your appearance customizations are applied directly.")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    opacity: 0.65
                }
                RowLayout {
                    objectName: "overrideNotice"
                    visible: themes.overrideCount > 0
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "overrideCount"
                            text: themes.overrideNotice
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("These take precedence over the active theme. Clear them to let the theme show through.")
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            opacity: 0.65
                        }
                    }
                    Button {
                        objectName: "clearOverrides"
                        text: qsTr("Clear Overrides")
                        onClicked: themes.clearOverrides()
                    }
                }
            }
        }

        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 12
            text: qsTr("Installed Themes")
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
                spacing: 10
                ColumnLayout {
                    visible: themes.count === 0
                    spacing: 6
                    Label { text: qsTr("No themes installed yet.") }
                    Label {
                        textFormat: Text.MarkdownText
                        text: qsTr("Drop an unzipped `.palvotheme` folder into the Themes directory, then refresh.")
                        font.pixelSize: 11
                        opacity: 0.65
                    }
                }
                Repeater {
                    model: themes
                    delegate: RowLayout {
                        id: themeRow
                        required property string themeId
                        required property string name
                        required property string author
                        required property string themeDescription
                        required property bool isActive
                        required property bool isBundled
                        required property color previewTint
                        required property string previewImage
                        objectName: "theme:" + themeRow.themeId
                        Layout.fillWidth: true
                        spacing: 12
                        Badge {
                            tint: themeRow.previewTint
                            image: themeRow.previewImage
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            RowLayout {
                                spacing: 6
                                Label {
                                    text: themeRow.name
                                    font.bold: true
                                }
                                Tag {
                                    visible: themeRow.isActive
                                    text: qsTr("Active")
                                    color: "white"
                                    fill: pane.palette.highlight
                                }
                                Tag {
                                    visible: themeRow.isBundled
                                    text: qsTr("Built-in")
                                    opacity: 0.8
                                    fill: Qt.rgba(0.5, 0.5, 0.5, 0.18)
                                }
                            }
                            Label {
                                visible: themeRow.author !== ""
                                text: qsTr("by ") + themeRow.author
                                font.pixelSize: 11
                                opacity: 0.65
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: themeRow.themeDescription !== ""
                                text: themeRow.themeDescription
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                opacity: 0.65
                            }
                        }
                        Button {
                            objectName: "primary:" + themeRow.themeId
                            text: themeRow.isActive ? qsTr("Deactivate") : qsTr("Apply")
                            onClicked: themeRow.isActive ? themes.deactivate() : themes.apply(themeRow.themeId)
                        }
                        ToolButton {
                            objectName: "delete:" + themeRow.themeId
                            visible: !themeRow.isBundled
                            text: "\u{1F5D1}"
                            palette.buttonText: "#c0392b"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Delete this theme")
                            onClicked: themes.requestDeletion(themeRow.themeId)
                        }
                    }
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            Button {
                objectName: "importButton"
                Layout.fillWidth: true
                text: "\u2193  " + qsTr("Import Theme\u2026")
                enabled: !themes.importing
                onClicked: importDialog.open()
            }
            Button {
                objectName: "exportButton"
                Layout.fillWidth: true
                text: "\u2191  " + qsTr("Export to Theme\u2026")
                onClicked: {
                    exportDialog.currentFile = exportDialog.currentFolder + "/" + themes.defaultExportFileName()
                    exportDialog.open()
                }
            }
            Button {
                objectName: "revealButton"
                Layout.fillWidth: true
                text: qsTr("Reveal Themes Folder")
                onClicked: themes.revealThemesFolder()
            }
            Button {
                objectName: "refreshButton"
                Layout.fillWidth: true
                text: "\u21BB  " + qsTr("Refresh")
                onClicked: themes.reload()
            }
            RowLayout {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                Label { text: qsTr("Author of exported themes") }
                TextField {
                    id: author
                    objectName: "exportAuthor"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Optional")
                }
            }
        }
    }

    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: qsTr("Import Theme")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Theme packages (*.palvotheme *.zip)")]
        onAccepted: themes.importPackage(selectedFile)
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: qsTr("Export Theme")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Theme packages (*.palvotheme *.zip)")]
        onAccepted: themes.exportTo(selectedFile, author.text)
    }

    Dialog {
        id: deletion
        objectName: "deleteConfirmation"
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 16
        title: qsTr("Delete this theme?")
        width: Math.min(420, pane.width - 40)
        visible: themes.pendingDeletion !== ""
        Label {
            width: parent.width
            text: qsTr("The theme bundle will be removed from disk. This cannot be undone.")
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteConfirmButton"
                text: qsTr("Delete")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: themes.confirmDeletion()
            }
            Button {
                objectName: "deleteCancelButton"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onClosed: themes.cancelDeletion()
    }

    Dialog {
        id: failure
        objectName: "errorAlert"
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 16
        title: themes.errorTitle
        width: Math.min(420, pane.width - 40)
        visible: themes.errorMessage !== ""
        Label {
            width: parent.width
            text: themes.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("OK")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onClosed: themes.dismissError()
    }
}
