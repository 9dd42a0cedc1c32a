pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.InputShape
import Palvo.StartMenu
import Palvo.Symbols
import Palvo.Themes

// The start menu's content: the main column (search, recent files, home folders,
// applications, settings and power) and the all-applications column beside it.
Item {
    id: root
    required property StartMenuViewModel viewModel
    width: 728
    height: 680

    // A column's glass: where the window server blurs nothing, the blurred picture of
    // the screen behind the menu under the tint, so no window's edge shows through.
    component Panel: Item {
        clip: true
        GlassBackdropItem {
            anchors.fill: parent
            radius: 12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(0.13, 0.14, 0.17, 0.92)
            border.color: Qt.rgba(1, 1, 1, 0.18)
            border.width: 1
        }
        // Only the columns take the pointer: a click on the panel's clear rest reaches
        // the window below (the menu stays open, as for any click within its frame).
        InputArea { anchors.fill: parent; radius: 12 }
    }
    component SectionHeader: Text {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: Qt.rgba(1, 1, 1, 0.6)
        leftPadding: 4
    }
    // An application's, a file's or a folder's icon, loaded without blocking the menu.
    component Icon: Image {
        asynchronous: true
        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    // While the power menu is open the whole panel takes the pointer: a press beside the
    // menu closes the menu.
    InputArea { anchors.fill: parent; enabled: powerMenu.visible }

    Connections {
        target: root.viewModel
        function onSearchFieldFocusRequested() { searchField.forceActiveFocus() }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8

        Panel {
            id: mainColumn
            width: root.viewModel.mainWidth
            height: root.height

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 14
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 10
                    SymbolImage { implicitWidth: 16; implicitHeight: 16; symbol: "magnifyingglass"; color: Qt.rgba(1, 1, 1, 0.6) }
                    TextField {
                        id: searchField
                        objectName: "searchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Search apps and recent files")
                        text: root.viewModel.query
                        font.pixelSize: 15
                        color: "white"
                        background: Item {}
                        focus: true
                        onTextEdited: root.viewModel.query = text
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }

                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: availableWidth
                    ColumnLayout {
                        width: mainColumn.width - 32
                        x: 16
                        y: 14
                        spacing: 18

                        SectionHeader { text: "Recents"; visible: root.viewModel.recentFiles.length > 0 }
                        Column {
                            Layout.fillWidth: true
                            spacing: 4
                            visible: root.viewModel.recentFiles.length > 0
                            Repeater {
                                model: root.viewModel.recentFiles
                                delegate: MouseArea {
                                    id: fileRow
                                    required property var modelData
                                    required property int index
                                    objectName: "recentFile:" + modelData.fileName
                                    width: parent.width
                                    height: 40
                                    onClicked: root.viewModel.openRecentFile(index)
                                    Row {
                                        x: 8; anchors.verticalCenter: parent.verticalCenter
                                        spacing: 12
                                        Icon { width: 28; height: 28; source: fileRow.modelData.iconSource }
                                        Column {
                                            spacing: 2
                                            Text { text: fileRow.modelData.title; color: "white"; font.pixelSize: 14 }
                                            Text {
                                                text: fileRow.modelData.folder; color: Qt.rgba(1, 1, 1, 0.45); font.pixelSize: 11
                                                width: mainColumn.width - 100; elide: Text.ElideMiddle
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        SectionHeader { text: "Home"; visible: root.viewModel.homeFolders.length > 0 }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 10
                            visible: root.viewModel.homeFolders.length > 0
                            Repeater {
                                model: root.viewModel.homeFolders
                                delegate: MouseArea {
                                    id: homeTile
                                    required property var modelData
                                    required property int index
                                    objectName: "home:" + modelData.name
                                    width: 88; height: 76
                                    onClicked: root.viewModel.openHomeFolder(index)
                                    Column {
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Icon { anchors.horizontalCenter: parent.horizontalCenter; width: 44; height: 44; source: homeTile.modelData.iconSource }
                                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: homeTile.modelData.name; color: "white"; font.pixelSize: 12 }
                                    }
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            visible: root.viewModel.showsAppsSection
                            SectionHeader { text: root.viewModel.appsSectionTitle }
                            Item { Layout.fillWidth: true }
                            MouseArea {
                                objectName: "showAllButton"
                                visible: root.viewModel.showsAllAppsButton
                                implicitWidth: showAllLabel.implicitWidth
                                implicitHeight: showAllLabel.implicitHeight
                                onClicked: root.viewModel.toggleAllApps()
                                Text {
                                    id: showAllLabel
                                    text: root.viewModel.showsAllApps ? qsTr("Hide") + " ‹" : qsTr("Show All") + " ›"
                                    color: Qt.rgba(1, 1, 1, 0.6)
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                }
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 10
                            visible: root.viewModel.apps.length > 0
                            Repeater {
                                model: root.viewModel.apps
                                delegate: MouseArea {
                                    id: appTile
                                    required property var modelData
                                    objectName: "app:" + modelData.bundleIdentifier
                                    width: 88; height: 84
                                    onClicked: root.viewModel.openApplication(modelData.bundleIdentifier)
                                    Column {
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Icon { anchors.horizontalCenter: parent.horizontalCenter; width: 52; height: 52; source: appTile.modelData.iconSource }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            width: 80; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
                                            text: appTile.modelData.name; color: "white"; font.pixelSize: 12
                                        }
                                    }
                                }
                            }
                        }
                        Item { height: 14 }
                    }
                }

                Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 8
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    MouseArea {
                        objectName: "settingsButton"
                        implicitWidth: 32; implicitHeight: 32
                        onClicked: root.viewModel.openSettings()
                        ToolTip.text: qsTr("Palvo Settings")
                        SymbolImage { anchors.centerIn: parent; width: 18; height: 18; symbol: "gearshape"; color: "white" }
                    }
                    MouseArea {
                        objectName: "powerButton"
                        implicitWidth: 32; implicitHeight: 32
                        onClicked: powerMenu.popup()
                        Rectangle {
                            anchors.centerIn: parent
                            width: 16; height: 16; radius: 8
                            color: "transparent"; border.color: "white"; border.width: 2
                            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: -3; width: 6; height: 9; color: Qt.rgba(0.13, 0.14, 0.17, 1) }
                            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: -3; width: 2; height: 9; radius: 1; color: "white" }
                        }
                        Menu {
                            id: powerMenu
                            Repeater {
                                model: root.viewModel.powerCommands
                                delegate: MenuItem {
                                    required property var modelData
                                    text: modelData.title
                                    onTriggered: root.viewModel.performPowerCommand(modelData.command)
                                }
                            }
                        }
                    }
                }
            }
        }

        Panel {
            id: allAppsColumn
            objectName: "allAppsColumn"
            width: root.viewModel.allAppsWidth
            height: root.height
            opacity: root.viewModel.showsAllApps ? 1 : 0
            scale: root.viewModel.showsAllApps ? 1 : 0.97
            transformOrigin: Item.Left
            enabled: root.viewModel.showsAllApps
            Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    spacing: 8
                    SectionHeader { text: qsTr("All Apps") }
                    Item { Layout.fillWidth: true }
                    MouseArea {
                        objectName: "hideAllAppsButton"
                        implicitWidth: 22; implicitHeight: 22
                        onClicked: root.viewModel.hideAllApps()
                        SymbolImage { anchors.centerIn: parent; width: 10; height: 10; symbol: "xmark"; color: Qt.rgba(1, 1, 1, 0.6) }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }
                ListView {
                    objectName: "allAppsList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 8
                    clip: true
                    spacing: 2
                    model: root.viewModel.allApps
                    delegate: MouseArea {
                        id: allRow
                        required property var modelData
                        width: ListView.view.width
                        height: 30
                        onClicked: root.viewModel.openApplication(modelData.bundleIdentifier)
                        Row {
                            x: 6; anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Icon { width: 22; height: 22; source: allRow.modelData.iconSource; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: allRow.modelData.name; color: "white"; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }
            }
        }
    }
}
