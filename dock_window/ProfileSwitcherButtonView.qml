pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Palvo.DockWindow
import Palvo.Symbols

// The profile strip beside the dock: an all but invisible hover zone that reveals the
// profiles over a pill, the active one at the centre.
Item {
    id: root
    required property ProfileSwitcherButtonViewModel viewModel

    implicitWidth: (viewModel.vertical ? viewModel.stripThickness : viewModel.stripLength) + 2
    implicitHeight: (viewModel.vertical ? viewModel.stripLength : viewModel.stripThickness) + 2

    Rectangle {
        objectName: "hoverZone"
        anchors.fill: parent
        anchors.margins: 1
        color: "black"
        opacity: 0.001
        HoverHandler {
            onHoveredChanged: root.viewModel.setHoveringZone(hovered)
        }
    }

    Rectangle {
        objectName: "pill"
        anchors.centerIn: parent
        width: root.viewModel.vertical ? root.viewModel.itemExtent : root.viewModel.pillLength
        height: root.viewModel.vertical ? root.viewModel.pillLength : root.viewModel.itemExtent
        radius: Math.min(width, height) / 2
        color: root.viewModel.pillColor
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: 1
        opacity: root.viewModel.revealed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Behavior on width { SpringAnimation { spring: 4; damping: 0.78 } }
    }

    ListView {
        id: strip
        objectName: "strip"
        anchors.centerIn: parent
        width: root.viewModel.vertical ? root.viewModel.itemExtent : root.viewModel.stripLength
        height: root.viewModel.vertical ? root.viewModel.stripLength : root.viewModel.itemExtent
        orientation: root.viewModel.vertical ? ListView.Vertical : ListView.Horizontal
        spacing: root.viewModel.vertical ? 0 : 24
        clip: true
        model: root.viewModel.profiles
        boundsBehavior: Flickable.StopAtBounds
        // Room before the first and after the last item, so that both reach the centre.
        leftMargin: root.viewModel.vertical ? 0 : root.viewModel.leadingInset
        rightMargin: root.viewModel.vertical ? 0 : root.viewModel.trailingInset
        topMargin: root.viewModel.vertical ? root.viewModel.leadingInset : 0
        bottomMargin: root.viewModel.vertical ? root.viewModel.trailingInset : 0
        function centreActive() {
            if (root.viewModel.vertical) contentY = originY + root.viewModel.activeOffset - root.viewModel.leadingInset
            else contentX = originX + root.viewModel.activeOffset - root.viewModel.leadingInset
        }
        Component.onCompleted: Qt.callLater(centreActive)
        onCountChanged: Qt.callLater(centreActive)
        Connections {
            target: root.viewModel
            function onLayoutChanged() { Qt.callLater(strip.centreActive) }
        }
        opacity: root.viewModel.revealed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        onMovementEnded: root.viewModel.scrollLanded(indexAt(contentX + width / 2, contentY + height / 2))

        delegate: Label {
            id: item
            required property var modelData
            required property int index
            objectName: "profileItem:" + item.modelData.profileID
            width: root.viewModel.vertical ? root.viewModel.itemExtent : implicitWidth
            height: root.viewModel.itemExtent
            // Upright, the strip has room for each profile's symbol only.
            text: root.viewModel.vertical ? "" : item.modelData.name
            font.pixelSize: 13
            font.bold: true
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: item.modelData.isActive ? 1 : 0.5
            SymbolImage {
                objectName: "profileSymbol"
                visible: root.viewModel.vertical
                anchors.centerIn: parent
                width: 16
                height: 16
                symbol: item.modelData.symbolName
                color: "white"
            }
            TapHandler {
                onTapped: root.viewModel.selectProfile(item.modelData.profileID)
            }
        }

        HoverHandler {
            onHoveredChanged: root.viewModel.setHoveringButton(hovered)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: manageMenu.popup()
        }
        Menu {
            id: manageMenu
            MenuItem {
                text: root.viewModel.manageProfilesTitle
                onTriggered: root.viewModel.openProfilesSettings()
            }
        }
    }
}
