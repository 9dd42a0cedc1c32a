pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// Several widgets in one tile, one shown at a time; the wheel pages through them and a
// page indicator shows at the trailing edge while paging.
Item {
    id: root
    objectName: "smartStack"

    property var stack
    property real cornerRadius: 12
    property int renderedSpan: 1

    SmartStackTileViewModel {
        id: pager
        stack: root.stack
        active: root.visible
    }

    // Highlight behind the card while paging.
    Rectangle {
        x: pager.showsPagingIndicator ? -4 : 0
        y: pager.showsPagingIndicator ? -4 : 0
        width: root.width + (pager.showsPagingIndicator ? 20 : 0)
        height: root.height + (pager.showsPagingIndicator ? 8 : 0)
        radius: root.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.2)
        opacity: pager.showsPagingIndicator ? 1 : 0
        visible: pager.count > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    Item {
        id: card
        anchors.fill: parent
        visible: pager.count > 0
        clip: true
        WidgetTileView {
            id: page
            objectName: "smartStackPage"
            width: card.width
            height: card.height
            tile: pager.currentWidget
            cornerRadius: root.cornerRadius
            renderedSpan: root.renderedSpan
            isWithinStack: true
        }
        // A new page moves in from the bottom while fading in.
        property string shownIdentifier: pager.currentIdentifier
        onShownIdentifierChanged: pageIn.restart()
        ParallelAnimation {
            id: pageIn
            NumberAnimation { target: page; property: "y"; from: card.height * 0.3; to: 0; duration: 200; easing.type: Easing.InOutQuad }
            NumberAnimation { target: page; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.InOutQuad }
        }
    }

    Column {
        objectName: "pageIndicator"
        visible: pager.count >= 2
        x: root.width + 8 - 6
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        spacing: 5
        opacity: pager.showsPagingIndicator ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
        Repeater {
            model: pager.count
            delegate: Rectangle {
                required property int index
                width: 3
                height: index === pager.selection ? 18 : 8
                radius: 1.5
                color: Qt.rgba(1, 1, 1, index === pager.selection ? 0.9 : 0.22)
                Behavior on height { NumberAnimation { duration: 180 } }
            }
        }
    }

    // An empty stack.
    Rectangle {
        objectName: "emptyStack"
        anchors.fill: parent
        visible: pager.count === 0
        radius: root.cornerRadius
        color: Qt.rgba(0, 0, 0, 0.12)
        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 4
            WidgetGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "square.stack.3d.up"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.9)
            }
            Text {
                width: parent.width
                text: pager.emptyTitle
                color: Qt.rgba(1, 1, 1, 0.9)
                font.pixelSize: 11
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: pager.emptyMessage
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 10
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    // Scrolling that pages is used here; any other goes on to the dock.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => { wheel.accepted = pager.handleScroll(wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 8, wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 8) }
    }
}
