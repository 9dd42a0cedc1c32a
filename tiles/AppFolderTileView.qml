pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// The face of an application folder's tile: the backdrop over the opened applications
// after it, a frosted plate with four small icons or a pile of three cards, and the
// collapse chevron of an inline folder that is open in the dock. The view model lays it
// all out.
Item {
    id: face

    required property var tile
    required property real cornerRadius
    required property bool suppressesBackdrop
    property int iconPixelSize: 128
    readonly property AppFolderTileViewModel model: faceModel

    AppFolderTileViewModel {
        id: faceModel
        tile: face.tile
        faceSize: Qt.size(face.width, face.height)
        cornerRadius: face.cornerRadius
        suppressesGroupedOpenedBackdrop: face.suppressesBackdrop
    }

    Rectangle {
        objectName: "backdrop"
        x: faceModel.backdropRect.x
        y: faceModel.backdropRect.y
        width: faceModel.backdropRect.width
        height: faceModel.backdropRect.height
        radius: face.cornerRadius
        color: "black"
        opacity: faceModel.backdropOpacity
        visible: opacity > 0
    }

    Item {
        objectName: "content"
        anchors.fill: parent
        opacity: faceModel.faceOpacity

        Rectangle {
            objectName: "plate"
            visible: !faceModel.showsStack
            x: faceModel.plateRect.x
            y: faceModel.plateRect.y
            width: faceModel.plateRect.width
            height: faceModel.plateRect.height
            radius: face.cornerRadius
            color: Qt.rgba(1, 1, 1, 0.32)
            border.color: Qt.rgba(1, 1, 1, 0.1)
            border.width: 1
        }

        // Count models: a change of the tile's size moves the cells and cards instead of
        // building them anew.
        Repeater {
            model: faceModel.showsStack ? 0 : faceModel.cells.length
            delegate: Item {
                id: cell
                required property int index
                readonly property var modelData: faceModel.cells[index] || ({ frame: Qt.rect(0, 0, 0, 0), filled: false, slotRect: Qt.rect(0, 0, 0, 0), slotRadius: 0 })
                objectName: modelData.filled ? "gridIcon" : "emptySlot"
                x: modelData.frame.x
                y: modelData.frame.y
                width: modelData.frame.width
                height: modelData.frame.height

                Rectangle {
                    visible: !cell.modelData.filled
                    x: cell.modelData.filled ? 0 : cell.modelData.slotRect.x - cell.x
                    y: cell.modelData.filled ? 0 : cell.modelData.slotRect.y - cell.y
                    width: cell.modelData.filled ? 0 : cell.modelData.slotRect.width
                    height: cell.modelData.filled ? 0 : cell.modelData.slotRect.height
                    radius: cell.modelData.filled ? 0 : cell.modelData.slotRadius
                    color: Qt.rgba(0, 0, 0, 0.06)
                }
                TileImage {
                    visible: cell.modelData.filled
                    x: cell.modelData.filled ? cell.modelData.iconRect.x - cell.x : 0
                    y: cell.modelData.filled ? cell.modelData.iconRect.y - cell.y : 0
                    width: cell.modelData.filled ? cell.modelData.iconRect.width : 0
                    height: cell.modelData.filled ? cell.modelData.iconRect.height : 0
                    source: cell.modelData.filled ? cell.modelData.iconSource : ""
                    sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
                    fillMode: TileImage.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
            }
        }

        Repeater {
            model: faceModel.showsStack ? faceModel.cards.length : 0
            delegate: TileImage {
                required property int index
                readonly property var modelData: faceModel.cards[index] || ({ dx: 0, dy: 0, rotation: 0, iconSource: "" })
                objectName: "stackCard"
                x: faceModel.cardInset + modelData.dx
                y: faceModel.cardInset + modelData.dy
                width: face.width - 2 * faceModel.cardInset
                height: face.height - 2 * faceModel.cardInset
                rotation: modelData.rotation
                source: modelData.iconSource
                sourceSize: Qt.size(face.iconPixelSize, face.iconPixelSize)
                fillMode: TileImage.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }
    }

    Rectangle {
        objectName: "collapseOverlay"
        visible: faceModel.showsCollapseOverlay
        anchors.fill: parent
        radius: face.cornerRadius
        color: Qt.rgba(0, 0, 0, 0.08)
        Text {
            objectName: "chevron"
            anchors.centerIn: parent
            text: "\u203A"
            rotation: faceModel.chevronSymbol === "chevron.up" ? -90 : 180
            font.pixelSize: Math.max(1, faceModel.chevronPointSize * 1.6)
            font.weight: Font.DemiBold
            color: Qt.rgba(0, 0, 0, 0.9)
        }
    }
}
