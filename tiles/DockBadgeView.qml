pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The red badge at the top-trailing corner of the icon, with the text the system Dock
// shows for the application. It takes no clicks: they reach the tile.
Item {
    id: badge

    required property DockBadgeViewModel model

    Rectangle {
        objectName: "badgeShadow"
        x: capsule.x
        y: capsule.y + badge.model.shadowOffsetY
        width: capsule.width
        height: capsule.height
        radius: capsule.radius
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    Binding {
        target: badge.model
        property: "textWidth"
        value: label.implicitWidth
    }

    Rectangle {
        id: capsule
        objectName: "badgeCapsule"
        height: badge.model.badgeHeight
        width: badge.model.badgeWidth
        x: badge.model.leadingX
        y: badge.model.topY
        radius: height / 2
        color: "#ff3b30"

        Text {
            id: label
            objectName: "badgeText"
            anchors.centerIn: parent
            text: badge.model.displayText
            color: "white"
            font.pixelSize: Math.max(1, badge.model.fontSize)
            font.weight: Font.DemiBold
        }
    }
}
