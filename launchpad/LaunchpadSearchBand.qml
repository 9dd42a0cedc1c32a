import QtQuick
import QtQuick.Controls
import Palvo.Symbols

// The launchpad's top band with the search capsule and its options.
Item {
    id: topBand
    required property QtObject vm
    required property color primary
    objectName: "topBand"
    width: parent.width
    height: vm.searchBarTopInset + vm.searchBarHeight
    MouseArea {
        anchors.fill: parent
        onClicked: vm.dismiss()
    }
    Rectangle {
        id: capsule
        objectName: "searchCapsule"
        anchors.horizontalCenter: parent.horizontalCenter
        y: vm.searchBarTopInset + (vm.searchBarHeight - height) / 2
        width: vm.searchBarWidth
        height: searchRow.height + 16
        radius: height / 2
        color: Qt.rgba(topBand.primary.r, topBand.primary.g, topBand.primary.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(topBand.primary.r, topBand.primary.g, topBand.primary.b, 0.22)
        MouseArea {
            anchors.fill: parent
            onClicked: field.forceActiveFocus()
        }
        Row {
            id: searchRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Item {
                objectName: "magnifier"
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                opacity: 0.7
                Rectangle {
                    width: 12; height: 12; radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: topBand.primary
                }
                Rectangle {
                    x: 11; y: 10; width: 2.5; height: 8; radius: 1
                    rotation: -45
                    color: topBand.primary
                }
            }
            TextInput {
                id: field
                objectName: "searchField"
                width: capsule.width - 24 - 18 - 12 - (clearButton.visible ? clearButton.width + 12 : 0) - optionsButton.width - 12
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(topBand.primary.r, topBand.primary.g, topBand.primary.b, 0.95)
                selectionColor: Qt.rgba(0.2, 0.45, 0.95, 0.6)
                font.pixelSize: 15
                clip: true
                focus: true
                text: vm.searchText
                onTextEdited: vm.searchText = text
                Text {
                    objectName: "searchPlaceholder"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: field.text.length === 0
                    text: qsTr("Search Applications")
                    color: topBand.primary
                    opacity: 0.55
                    font: field.font
                }
                Connections {
                    target: vm
                    function onSearchTextChanged() { if (field.text !== vm.searchText) field.text = vm.searchText }
                    function onSearchFocusRequested() { field.forceActiveFocus() }
                }
            }
            Rectangle {
                id: clearButton
                objectName: "clearButton"
                visible: vm.showsClearButton
                width: 16; height: 16; radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(topBand.primary.r, topBand.primary.g, topBand.primary.b, 0.45)
                SymbolImage {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    symbol: "xmark"
                    color: topBand.primary.hslLightness > 0.5 ? "black" : "white"
                    opacity: 0.8
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: vm.clearSearch()
                }
            }
            // The options: the sort order, the navigation and the inspector.
            Item {
                id: optionsButton
                objectName: "optionsButton"
                width: 18; height: 18
                anchors.verticalCenter: parent.verticalCenter
                opacity: 0.7
                ToolTip.visible: optionsArea.containsMouse
                ToolTip.text: qsTr("Launchpad Options")
                SymbolImage {
                    anchors.fill: parent
                    symbol: "gearshape"
                    color: topBand.primary
                }
                MouseArea {
                    id: optionsArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: optionsMenu.popup()
                }
                Menu {
                    id: optionsMenu
                    objectName: "optionsMenu"
                    MenuSeparator { contentItem: Text { text: qsTr("Sort"); opacity: 0.6; font.pixelSize: 11 } }
                    Repeater {
                        model: vm.sortModeTitles()
                        delegate: MenuItem {
                            required property int index
                            required property string modelData
                            text: modelData
                            checkable: true
                            checked: vm.sortModeIndex === index
                            onTriggered: vm.setSortModeIndex(index)
                        }
                    }
                    MenuSeparator { contentItem: Text { text: qsTr("Navigation"); opacity: 0.6; font.pixelSize: 11 } }
                    MenuItem {
                        text: qsTr("Paged")
                        checkable: true
                        checked: !vm.continuousNavigation
                        onTriggered: vm.setContinuousNavigation(false)
                    }
                    MenuItem {
                        text: qsTr("Continuous")
                        checkable: true
                        checked: vm.continuousNavigation
                        onTriggered: vm.setContinuousNavigation(true)
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: qsTr("Launchpad Settings…")
                        onTriggered: vm.toggleInspector()
                    }
                }
            }
        }
    }
}
