pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// A divider: a thin line across the dock, or the theme's divider image (turned a
// quarter on a side dock), moved by the divider offset. The whole tile takes clicks.
Item {
    id: face

    required property DividerTileViewModel model

    Item {
        anchors.fill: parent
        opacity: face.model.contentOpacity

        Rectangle {
            objectName: "dividerLine"
            visible: !face.model.showsImage
            x: face.model.lineRect.x
            y: face.model.lineRect.y
            width: face.model.lineRect.width
            height: face.model.lineRect.height
            color: face.model.color
        }

        Image {
            objectName: "dividerImage"
            visible: face.model.showsImage
            x: face.model.imageBox.x
            y: face.model.imageBox.y
            width: face.model.imageBox.width
            height: face.model.imageBox.height
            source: visible ? face.model.imageSource : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            rotation: face.model.imageRotation
            transform: Scale {
                origin.x: face.model.imageBox.width / 2
                origin.y: face.model.imageBox.height / 2
                xScale: face.model.imageScaleX
                yScale: face.model.imageScaleY
            }
        }
    }
}
