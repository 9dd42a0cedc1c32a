pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// A message, an optional screenshot or video, and a send that mails both with a
// diagnostics archive through the desktop's mail program.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    FeedbackSettingsViewModel {
        id: feedback
    }

    component SectionTitle: Label {
        Layout.leftMargin: 24
        Layout.topMargin: 12
        font.bold: true
        opacity: 0.7
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        SectionTitle { text: qsTr("What's going on?") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Describe the issue, idea, or feedback. The diagnostic bundle below is attached automatically so the maintainer can replicate your setup.")
                    wrapMode: Text.Wrap
                    opacity: 0.65
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 140
                    radius: 8
                    color: pane.palette.base
                    border.width: 1
                    border.color: Qt.rgba(pane.palette.text.r, pane.palette.text.g, pane.palette.text.b, 0.12)
                    clip: true
                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 2
                        TextArea {
                            objectName: "message"
                            text: feedback.feedbackText
                            wrapMode: TextEdit.Wrap
                            background: null
                            placeholderText: qsTr("Describe the steps to reproduce, or what you'd like to see…")
                            onTextChanged: feedback.feedbackText = text
                        }
                    }
                }
            }
        }

        SectionTitle { text: qsTr("Attachment (optional)") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8
                RowLayout {
                    Button {
                        objectName: "chooseAttachment"
                        text: qsTr("Choose Screenshot / Video…")
                        onClicked: feedback.chooseAttachment()
                    }
                    Button {
                        objectName: "clearAttachment"
                        visible: feedback.hasAttachment
                        text: qsTr("Clear")
                        onClicked: feedback.clearAttachment()
                    }
                    Item { Layout.fillWidth: true }
                }
                Label {
                    visible: feedback.hasAttachment
                    text: feedback.attachmentFileName
                    font.pixelSize: 11
                    opacity: 0.65
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Optional, a screen recording or screenshot helps explain UI issues. Images and videos are supported.")
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    opacity: 0.65
                }
            }
        }

        SectionTitle { text: qsTr("What gets sent") }
        Frame {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 4
                Repeater {
                    model: [
                        { symbol: "\u2261", text: qsTr("Your message") },
                        { symbol: "\u2630", text: qsTr("Palvo preferences (every <code>palvo.*</code> setting)") },
                        { symbol: "\u25AD", text: qsTr("Live system dock settings (when there are any)") },
                        { symbol: "\u2139", text: qsTr("Basic system info (system version, screens, Palvo build)") }
                    ]
                    delegate: Label {
                        required property var modelData
                        textFormat: Text.StyledText
                        text: modelData.symbol + "  " + modelData.text
                        opacity: 0.65
                    }
                }
                Label {
                    visible: feedback.hasAttachment
                    text: "\u{1F4CE}  " + qsTr("Your attachment")
                    opacity: 0.65
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 16
            Layout.topMargin: 8
            spacing: 8
            BusyIndicator {
                objectName: "progress"
                visible: feedback.isPreparing
                running: visible
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            Label {
                id: status
                objectName: "status"
                Layout.fillWidth: true
                visible: feedback.errorMessage !== "" || feedback.statusMessage !== ""
                text: feedback.errorMessage !== "" ? feedback.errorMessage : feedback.statusMessage
                color: feedback.errorMessage !== "" ? "red" : pane.palette.text
                wrapMode: Text.Wrap
                font.pixelSize: 11
            }
            Item {
                visible: !status.visible
                Layout.fillWidth: true
            }
            Button {
                objectName: "send"
                text: qsTr("Send Feedback")
                highlighted: true
                enabled: feedback.canSend
                onClicked: feedback.sendFeedback()
            }
        }
        Item { Layout.preferredHeight: 16 }
    }
}
