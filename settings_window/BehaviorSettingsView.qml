pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// One behaviour pane: its rows as one section of a form, and the reset's confirmation.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    BehaviorSettingsViewModel {
        id: behavior
        paneID: pane.paneID
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        Label {
            objectName: "sectionHeader"
            Layout.leftMargin: 24
            Layout.topMargin: 16
            visible: behavior.sectionTitle !== ""
            text: behavior.sectionTitle
            font.bold: true
            opacity: 0.7
        }

        Frame {
            Layout.fillWidth: true
            Layout.margins: 16

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6

                Repeater {
                    model: behavior
                    delegate: BehaviorRowView {
                        Layout.fillWidth: true
                        pane: behavior
                        onResetRequested: confirmation.open()
                    }
                }
            }
        }
    }

    Dialog {
        id: confirmation
        objectName: "resetConfirmation"
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 16
        title: behavior.resetTitle
        width: Math.min(460, pane.width - 40)

        Label {
            width: parent.width
            text: behavior.resetMessage
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "resetCancelButton"
                text: behavior.resetCancel
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "resetConfirmButton"
                text: behavior.resetConfirm
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: confirmation.accept()
            }
        }
        onAccepted: behavior.resetBehavior()
    }
}
