import QtQuick
import Palvo.Tiles

// One dock tile at the frame the container's layout gave it: the themed backgrounds,
// the face of its kind with the hover scale and opacity, the press darkening and the
// drop highlight, the running indicator, the badge, and the tile's tooltip. Every
// number comes from the tile's view model; this file binds them and forwards the
// pointer to it.
Item {
    id: tile

    required property string tileId
    required property rect frame
    required property real renderedSize
    required property int zOrder
    required property bool scrolls
    required property Item scrollContent
    // The container's item; a tile of a scrolling section lives in `scrollContent`.
    required property Item containerItem
    required property int animationMilliseconds
    required property bool animates
    property int iconPixelSize: 256
    readonly property TileViewModel viewModel: tileModel

    objectName: "tile:" + tileId
    parent: scrolls ? scrollContent : containerItem
    x: frame.x
    y: frame.y
    width: frame.width
    height: frame.height
    z: zOrder

    onXChanged: tile.viewModel.globalFrameChanged(tile.mapToGlobal(0, 0))
    onYChanged: tile.viewModel.globalFrameChanged(tile.mapToGlobal(0, 0))

    Behavior on x {
        enabled: tile.animates
        NumberAnimation { duration: tile.animationMilliseconds; easing.type: Easing.InOutQuad }
    }
    Behavior on y {
        enabled: tile.animates
        NumberAnimation { duration: tile.animationMilliseconds; easing.type: Easing.InOutQuad }
    }

    TileViewModel {
        id: tileModel
        tileId: tile.tileId
        renderedTileSize: tile.renderedSize
        frameSize: Qt.size(tile.width, tile.height)
        windowFrame: Qt.rect(tile.frame.x + (tile.parent ? tile.parent.mapToItem(null, 0, 0).x : 0),
                             tile.frame.y + (tile.parent ? tile.parent.mapToItem(null, 0, 0).y : 0), tile.width, tile.height)
    }

    TileBackground {
        objectName: "activeBackground"
        anchors.fill: parent
        visible: tile.viewModel.showsActiveBackground
        fillColor: tile.viewModel.activeBackgroundColor
        image: tile.viewModel.activeBackgroundImage
        opacity: tile.viewModel.activeBackgroundOpacity
        radius: tile.viewModel.activeBackgroundRadius
    }

    TileBackground {
        objectName: "hoverBackground"
        anchors.fill: parent
        visible: tile.viewModel.showsHoverBackground
        fillColor: tile.viewModel.hoverBackgroundColor
        image: tile.viewModel.hoverBackgroundImage
        opacity: tile.viewModel.hoverBackgroundOpacity
        radius: tile.viewModel.hoverBackgroundRadius
    }

    Item {
        id: faceLayer
        objectName: "faceLayer"
        anchors.fill: parent
        scale: tile.viewModel.faceScale
        opacity: tile.viewModel.faceOpacity
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "dropHighlight"
            x: tile.viewModel.dropHighlightRect.x
            y: tile.viewModel.dropHighlightRect.y
            width: tile.viewModel.dropHighlightRect.width
            height: tile.viewModel.dropHighlightRect.height
            radius: tile.viewModel.dropHighlightRadius
            color: Qt.rgba(0, 0, 0, 0.18)
            scale: tile.viewModel.showsDropHighlight ? 1 : 0.00001
            visible: scale > 0.001
            Behavior on scale { SpringAnimation { spring: 6; damping: 0.35 } }
        }

        Loader {
            id: face
            objectName: "face"
            x: tile.viewModel.faceRect.x
            y: tile.viewModel.faceRect.y
            width: tile.viewModel.faceRect.width
            height: tile.viewModel.faceRect.height
            sourceComponent: {
                switch (tile.viewModel.faceKind) {
                case "app": return appFace
                case "minimizedWindow": return minimizedWindowFace
                case "trash": return trashFace
                case "divider": return dividerFace
                case "spacer": return spacerFace
                }
                return placeholderFace
            }
        }
    }

    Component {
        id: appFace
        AppTileView { model: tile.viewModel.appFace; pressed: tile.viewModel.isPressHighlighted; iconPixelSize: tile.iconPixelSize }
    }
    Component {
        id: minimizedWindowFace
        MinimizedWindowTileView { model: tile.viewModel.minimizedWindowFace; iconPixelSize: tile.iconPixelSize }
    }
    Component {
        id: trashFace
        TrashTileView { model: tile.viewModel.trashFace; pressed: tile.viewModel.isPressHighlighted; iconPixelSize: tile.iconPixelSize }
    }
    Component {
        id: dividerFace
        DividerTileView { model: tile.viewModel.dividerFace }
    }
    Component {
        id: spacerFace
        SpacerTileView {}
    }
    Component {
        id: placeholderFace
        PlaceholderTileView { model: tile.viewModel.placeholderFace; pressed: tile.viewModel.isPressHighlighted; iconPixelSize: tile.iconPixelSize }
    }

    Rectangle {
        objectName: "runningIndicator"
        visible: tile.viewModel.showsIndicator && !tile.viewModel.indicatorIsImage
        x: tile.viewModel.indicatorRect.x
        y: tile.viewModel.indicatorRect.y
        width: tile.viewModel.indicatorRect.width
        height: tile.viewModel.indicatorRect.height
        radius: tile.viewModel.indicatorRadius
        color: tile.viewModel.indicatorColor
    }

    Image {
        objectName: "runningIndicatorImage"
        visible: tile.viewModel.showsIndicator && tile.viewModel.indicatorIsImage
        x: tile.viewModel.indicatorRect.x + (tile.viewModel.indicatorRect.width - width) / 2
        y: tile.viewModel.indicatorRect.y + (tile.viewModel.indicatorRect.height - height) / 2
        width: tile.viewModel.indicatorImageBox.width
        height: tile.viewModel.indicatorImageBox.height
        rotation: tile.viewModel.indicatorRotation
        source: visible ? tile.viewModel.indicatorImage : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    DockBadgeView {
        objectName: "badge"
        anchors.fill: parent
        visible: tile.viewModel.showsBadge
        model: tile.viewModel.badge
    }

    HoverHandler {
        onHoveredChanged: tile.viewModel.handleHover(hovered, tile.mapToGlobal(0, 0))
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: tile.viewModel.handleTap()
    }

    Loader {
        objectName: "tooltipLoader"
        active: tile.viewModel.isTooltipPresented
        sourceComponent: TileTooltipWindow { presenter: tile.viewModel.tooltip }
    }

}
