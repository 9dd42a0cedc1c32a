pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.Onboarding
import Palvo.Symbols

// The onboarding window's content: 100 points of drag band above the card; the card
// with its hero (a looping video, or the static card) and its text column; the close
// button and "Skip" over the card's top corners.
Item {
    id: root
    required property PermissionsViewModel model

    readonly property real topBarAdjustment: 100
    readonly property color secondary: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.6)
    readonly property color hairline: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.12)

    implicitWidth: 760
    implicitHeight: topBarAdjustment + card.implicitHeight
    onImplicitHeightChanged: model.reportFrame(implicitWidth, implicitHeight)
    Component.onCompleted: model.reportFrame(implicitWidth, implicitHeight)
    Connections {
        target: root.model
        function onStepChanged() { root.model.reportFrame(root.implicitWidth, root.implicitHeight) }
    }

    // Dragging the band moves the window; the rest of the window belongs to the card.
    MouseArea {
        objectName: "dragBand"
        x: 88
        width: parent.width - 176
        height: root.topBarAdjustment
        onPressed: Window.window.startSystemMove()
    }

    Rectangle {
        id: card
        objectName: "card"
        y: root.topBarAdjustment
        width: 760
        implicitHeight: hero.height + column.implicitHeight
        height: implicitHeight
        radius: 30
        color: root.palette.window
        border.width: 1
        border.color: root.hairline
        clip: true

        Item {
            id: hero
            objectName: "hero"
            width: parent.width
            height: 316

            LoopingVideoView {
                objectName: "heroVideo"
                anchors.fill: parent
                visible: root.model.showsVideo
                source: root.model.videoSource
            }

            Rectangle {
                objectName: "staticCard"
                anchors.fill: parent
                visible: !root.model.showsVideo && root.model.symbolName !== ""
                color: root.palette.base
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 22
                    spacing: 18
                    AppIcon { size: 88 }
                    ColumnLayout {
                        spacing: 10
                        Label { text: qsTr("Palvo Setup"); font.pixelSize: 13; font.weight: Font.DemiBold; color: root.secondary }
                        Label { objectName: "tagline"; text: root.model.tagline; font.pixelSize: 24; font.weight: Font.DemiBold }
                    }
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        Layout.preferredWidth: 84
                        Layout.preferredHeight: 84
                        radius: 20
                        color: root.palette.window
                        border.width: 1
                        border.color: root.hairline
                        SymbolImage { objectName: "stepSymbol"; anchors.centerIn: parent; width: 44; height: 44; symbol: root.model.symbolName; color: root.secondary }
                    }
                }
            }
        }

        ColumnLayout {
            id: column
            y: hero.height
            width: parent.width
            spacing: 24

            ColumnLayout {
                Layout.topMargin: 28
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                spacing: 14
                Label { text: qsTr("Welcome to Palvo"); font.pixelSize: 14; font.weight: Font.DemiBold; color: root.secondary }
                Label { objectName: "stepTitle"; text: root.model.title; font.pixelSize: 34; font.bold: true }
                Label {
                    objectName: "explanation"
                    Layout.fillWidth: true
                    text: root.model.explanation
                    font.pixelSize: 15
                    color: root.secondary
                    wrapMode: Text.Wrap
                }
                PageDots { objectName: "pageDots"; model: root.model }
            }

            ColumnLayout {
                objectName: "dragHint"
                visible: root.model.showsDragHint
                Layout.topMargin: 4
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                spacing: 10
                Label {
                    Layout.fillWidth: true
                    text: root.model.dragHintText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: root.secondary
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: dragRow.implicitHeight + 32
                    radius: 18
                    color: root.palette.base
                    border.width: 1
                    border.color: Qt.rgba(root.palette.windowText.r, root.palette.windowText.g, root.palette.windowText.b, 0.15)
                    Drag.active: dragArea.drag.active
                    Drag.dragType: Drag.Automatic
                    Drag.supportedActions: Qt.CopyAction
                    Drag.mimeData: { "text/uri-list": "file://" + root.model.applicationPath }
                    MouseArea { id: dragArea; anchors.fill: parent; drag.target: parent; drag.threshold: 4 }
                    RowLayout {
                        id: dragRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        AppIcon { size: 48 }
                        ColumnLayout {
                            spacing: 4
                            Label { text: qsTr("Palvo.app"); font.bold: true }
                            Label { text: qsTr("Drag this into the macOS privacy list"); color: root.secondary }
                        }
                        Item { Layout.fillWidth: true }
                        SymbolImage { implicitWidth: 18; implicitHeight: 18; symbol: "arrow.up.forward"; color: root.secondary }
                    }
                }
            }

            RowLayout {
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                spacing: 12
                Button {
                    objectName: "settingsButton"
                    visible: root.model.settingsButtonTitle !== ""
                    text: root.model.settingsButtonTitle
                    onClicked: root.model.openCurrentSystemSettings()
                }
                Button {
                    objectName: "requestButton"
                    visible: root.model.requestButtonTitle !== ""
                    text: root.model.requestButtonTitle
                    onClicked: root.model.requestCurrentPermission()
                }
            }

            RowLayout {
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                Layout.bottomMargin: 30
                spacing: 12
                Button { objectName: "recheckButton"; text: qsTr("Re-check"); onClicked: root.model.recheck() }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "navigationButton"
                    visible: root.model.showsNavigationButton
                    text: root.model.navigationButtonTitle
                    onClicked: root.model.advance()
                }
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Return"
        enabled: root.model.showsNavigationButton
        onActivated: root.model.advance()
    }

    RoundButton {
        objectName: "closeButton"
        x: 18
        y: root.topBarAdjustment + 18
        width: 36
        height: 36
        contentItem: SymbolImage { implicitWidth: 12; implicitHeight: 12; symbol: "xmark"; color: root.secondary }
        onClicked: root.model.close()
    }

    Button {
        objectName: "skipButton"
        anchors.right: parent.right
        anchors.rightMargin: 18
        y: root.topBarAdjustment + 18
        text: qsTr("Skip")
        flat: false
        onClicked: root.model.skipCurrentStep()
    }
}
