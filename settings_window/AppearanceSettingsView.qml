pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Palvo.SettingsWindow

// One appearance pane: its rows in a form, the image chooser and the reset's confirmation.
ScrollView {
    id: pane
    property string paneID
    // The row whose "Choose Image..." opened the file dialog.
    property int imageRow: -1
    // The row whose colour well opened the colour dialog.
    property int colorRow: -1

    clip: true
    contentWidth: availableWidth

    AppearancePaneModel {
        id: appearance
        paneID: pane.paneID
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Frame {
            Layout.fillWidth: true
            Layout.margins: 16

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6

                Repeater {
                    model: appearance
                    delegate: AppearanceRowView {
                        Layout.fillWidth: true
                        pane: appearance
                        onResetRequested: confirmation.open()
                        onImageRequested: (row) => {
                            pane.imageRow = row
                            imageDialog.open()
                        }
                        onColorRequested: (row, current) => {
                            pane.colorRow = row
                            colorDialog.selectedColor = current
                            colorDialog.open()
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: imageDialog
        objectName: "imageDialog"
        title: qsTr("Choose Image")
        acceptLabel: qsTr("Choose Image")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg *.tif *.tiff *.heic *.icns)")]
        onAccepted: appearance.chooseImage(pane.imageRow, selectedFile)
    }

    ColorDialog {
        id: colorDialog
        objectName: "colorDialog"
        onAccepted: appearance.setColor(pane.colorRow, selectedColor)
    }

    Dialog {
        id: confirmation
        objectName: "resetConfirmation"
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 16
        title: appearance.resetTitle
        width: Math.min(460, pane.width - 40)

        Label {
            width: parent.width
            text: appearance.resetMessage
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "resetConfirmButton"
                text: appearance.resetConfirm
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: confirmation.accept()
            }
            Button {
                objectName: "resetCancelButton"
                text: appearance.resetCancel
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: appearance.resetAppearance()
    }
}
