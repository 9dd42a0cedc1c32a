import QtQuick
import Palvo.DockWindow
import Palvo.Tiles

// The floating copy of the dragged tile, over every tile, following the drag along the
// dock, with the icons of the picked-up applications stacked under it. It never takes
// the pointer.
Item {
    id: overlay

    required property TileDragController drag
    property int iconPixelSize: 256

    objectName: "draggedTileOverlay"
    z: 10
    enabled: false
    visible: overlay.drag.active

    // Made for a drag and gone with it: the floating copy is a whole tile view, which
    // would otherwise be held between drags for as long as the dock runs.
    Loader {
        active: overlay.drag.active
        sourceComponent: Item {
            id: floating
            objectName: "floatingTile"
            x: overlay.drag.floatingFrame.x
            y: overlay.drag.floatingFrame.y
            width: overlay.drag.floatingFrame.width
            height: overlay.drag.floatingFrame.height

            Repeater {
                model: overlay.drag.stackedIcons
                delegate: AppTileView {
                    required property StackedPickupIconItem modelData
                    objectName: "stackedIcon"
                    x: (floating.width - width) / 2 + modelData.offset.x
                    y: (floating.height - height) / 2 + modelData.offset.y
                    width: modelData.face.iconRect.width + 2 * modelData.face.iconRect.x
                    height: width
                    rotation: modelData.rotation
                    model: modelData.face
                    pressed: false
                    iconPixelSize: overlay.iconPixelSize
                }
            }

            TileView {
                objectName: "floatingTileView"
                tileId: "floating"
                tile: overlay.drag.draggedTile
                frame: Qt.rect(0, 0, floating.width, floating.height)
                renderedSize: -1
                zOrder: 10
                scrolls: false
                scrollContent: floating
                containerItem: floating
                animationMilliseconds: 0
                animates: false
                isDragging: true
                iconPixelSize: overlay.iconPixelSize
            }
        }
    }
}
