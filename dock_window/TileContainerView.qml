pragma ComponentBehavior: Bound
import QtQuick
import Palvo.DockWindow
import Palvo.Tiles

// The tiles at the frames the layout computed. Tiles of a section that scrolls live in
// the scrolling view's content; the others directly in the container, which hands the
// pointer's hover to the tile under it.
TileContainerItem {
    id: container

    Flickable {
        id: scroller
        objectName: "scrollingSection"
        visible: container.model.hasScrollingSection
        x: container.model.scrollViewport.x
        y: container.model.scrollViewport.y
        width: container.model.scrollViewport.width
        height: container.model.scrollViewport.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: container.model.vertical ? Flickable.VerticalFlick : Flickable.HorizontalFlick
        contentWidth: container.model.vertical ? width : container.model.scrollContentLength
        contentHeight: container.model.vertical ? container.model.scrollContentLength : height
    }

    Repeater {
        model: container.model
        delegate: TileView {
            id: tile
            hoverFromContainer: true
            scrollContent: scroller.contentItem
            containerItem: container
            iconPixelSize: container.model.iconPixelSize
            animationMilliseconds: container.model.tileAnimationMilliseconds
            animates: container.model.animatesTileChanges
            transitionOrigin: container.model.tileTransitionOrigin
            // The row: its drag roles.
            required property var model
            draggable: model.draggable
            hiddenWhileDragging: model.hiddenWhileDragging
            appFolderDropTarget: model.appFolderDropTarget
            trashDropTarget: model.trashDropTarget
            onDragMoved: (scenePosition, scenePressPosition) => container.model.tileDrag.tileDragMoved(tileId, scenePosition, scenePressPosition)
            onDragReleased: container.model.tileDrag.tileDragReleased(tileId)
            // Made at its row's frame; from then on the layout places it.
            Component.onCompleted: container.model.attachTileView(tile.tileId, tile, tile.viewModel)
        }
    }

    DraggedTileOverlay {
        anchors.fill: parent
        drag: container.model.tileDrag
        iconPixelSize: container.model.iconPixelSize
    }
}
