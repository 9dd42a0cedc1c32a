pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The face of the kinds whose own faces come with their subsystems: a folder shows its
// icon, an application folder the icons of its first members on a rounded plate, a
// widget or a smart stack a plain plate with its title.
Item {
    id: face

    required property PlaceholderTileViewModel model
    required property bool pressed
    property int iconPixelSize: 256
    readonly property bool hasIcon: model.iconSource.toString() !== ""

    Rectangle {
        objectName: "plate"
        visible: !face.hasIcon
        anchors.fill: parent
        radius: face.model.cornerRadius
        color: face.pressed ? Qt.rgba(0.55, 0.55, 0.58, 0.5) : Qt.rgba(1, 1, 1, 0.22)
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: 1
    }

    TileImage {
        objectName: "icon"
        visible: face.hasIcon
        anchors.fill: parent
        source: visible ? (face.pressed ? face.model.pressedIconSource : face.model.iconSource) : ""
        sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
        fillMode: TileImage.PreserveAspectFit
        smooth: true
    }

    Grid {
        objectName: "members"
        visible: !face.hasIcon && face.model.memberIconSources.length > 0
        anchors.centerIn: parent
        columns: 2
        spacing: face.model.memberSpacing
        Repeater {
            model: face.model.memberIconSources
            delegate: TileImage {
                required property url modelData
                width: face.model.memberIconSize
                height: face.model.memberIconSize
                source: modelData
                sourceSize: Qt.size(face.iconPixelSize / 2, face.iconPixelSize / 2)
                fillMode: TileImage.PreserveAspectFit
                smooth: true
            }
        }
    }

    Text {
        objectName: "title"
        visible: !face.hasIcon && face.model.memberIconSources.length === 0
        anchors.fill: parent
        anchors.margins: 4
        text: face.model.title
        color: Qt.rgba(1, 1, 1, 0.85)
        font.pixelSize: face.model.titlePixelSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        maximumLineCount: 2
    }
}
