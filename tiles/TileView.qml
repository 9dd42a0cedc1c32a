import QtQuick
import Palvo.Tiles

// One dock tile at the frame the container's layout gave it: the themed backgrounds,
// the face of its kind with the hover scale and opacity, the press darkening and the
// drop highlight, the running indicator, the badge, and the tile's tooltip. Every
// number comes from the tile's view model; this file binds them and forwards the
// pointer to it.
Item {
    id: tileView

    required property string tileId
    // The `Tile` shown, as the container's row holds it.
    required property var tile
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
    // Whether the tile's drag gesture may start a drag within the dock.
    property bool draggable: false
    property bool hoverFromContainer: false
    // The dragged and the picked-up tiles keep their places, drawn clear.
    property bool hiddenWhileDragging: false
    // The floating copy of the dragged tile.
    property bool isDragging: false
    property bool appFolderDropTarget: false
    property bool trashDropTarget: false
    // Set while the tile appears.
    property real appearance: 1
    // Where a tile that joins the dock grows from (a TransformOrigin).
    property int transitionOrigin: Item.Center
    readonly property TileViewModel viewModel: tileModel

    objectName: "tile:" + tileId
    parent: scrolls ? scrollContent : containerItem
    x: frame.x
    y: frame.y
    width: frame.width
    height: frame.height
    z: zOrder
    transformOrigin: transitionOrigin
    opacity: hiddenWhileDragging ? 0 : appearance

    // The drag gesture: the pointer in the window, while it moves and when it is released.
    signal dragMoved(point scenePosition, point scenePressPosition)
    signal dragReleased()

    // A tile that joins a shown dock fades in and grows from 0.9 of its size.
    Component.onCompleted: if (tileView.animates) appearing.start()
    ParallelAnimation {
        id: appearing
        NumberAnimation { target: tileView; property: "appearance"; from: 0; to: 1; duration: tileView.animationMilliseconds; easing.type: Easing.InOutQuad }
        NumberAnimation { target: tileView; property: "scale"; from: 0.9; to: 1; duration: tileView.animationMilliseconds; easing.type: Easing.InOutQuad }
    }

    Behavior on x {
        enabled: tileView.animates
        NumberAnimation { duration: tileView.animationMilliseconds; easing.type: Easing.InOutQuad }
    }
    Behavior on y {
        enabled: tileView.animates
        NumberAnimation { duration: tileView.animationMilliseconds; easing.type: Easing.InOutQuad }
    }

    TileViewModel {
        id: tileModel
        tile: tileView.tile
        renderedTileSize: tileView.renderedSize
        isDragging: tileView.isDragging
        isAppFolderDropTarget: tileView.appFolderDropTarget
        isTrashDropTarget: tileView.trashDropTarget
        // From the frame itself: one change per layout pass, not one per side.
        frameSize: Qt.size(tileView.frame.width, tileView.frame.height)
        // Its window and screen frames follow the item.
        view: tileView
    }

    // The pictures take no input: disabled, the scene skips them when it looks for the
    // items under the pointer.
    // A theme's backgrounds, the image indicator and the badge are made only while they
    // show: most tiles never show them, and every part each tile holds stays in memory
    // for as long as the dock runs. Unmade, they also follow no step of magnification.
    Loader {
        objectName: "activeBackground"
        anchors.fill: active ? parent : undefined
        enabled: false
        active: tileView.viewModel.showsActiveBackground
        visible: active
        sourceComponent: TileBackground {
            fillColor: tileView.viewModel.activeBackgroundColor
            image: tileView.viewModel.activeBackgroundImage
            opacity: tileView.viewModel.activeBackgroundOpacity
            radius: tileView.viewModel.activeBackgroundRadius
        }
    }

    Loader {
        objectName: "hoverBackground"
        anchors.fill: active ? parent : undefined
        enabled: false
        active: tileView.viewModel.showsHoverBackground
        visible: active
        sourceComponent: TileBackground {
            fillColor: tileView.viewModel.hoverBackgroundColor
            image: tileView.viewModel.hoverBackgroundImage
            opacity: tileView.viewModel.hoverBackgroundOpacity
            radius: tileView.viewModel.hoverBackgroundRadius
        }
    }

    Item {
        id: faceLayer
        objectName: "faceLayer"
        anchors.fill: parent
        // Only a widget's face takes input.
        enabled: face.sourceComponent === widgetFace
        scale: tileView.viewModel.faceScale
        opacity: tileView.viewModel.faceOpacity
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "dropHighlight"
            x: visible ? tileView.viewModel.dropHighlightRect.x : 0
            y: visible ? tileView.viewModel.dropHighlightRect.y : 0
            width: visible ? tileView.viewModel.dropHighlightRect.width : 0
            height: visible ? tileView.viewModel.dropHighlightRect.height : 0
            radius: visible ? tileView.viewModel.dropHighlightRadius : 0
            color: Qt.rgba(0, 0, 0, 0.18)
            scale: tileView.viewModel.showsDropHighlight ? 1 : 0.00001
            visible: scale > 0.001
            Behavior on scale { SpringAnimation { spring: 6; damping: 0.35 } }
        }

        Loader {
            id: face
            objectName: "face"
            x: tileView.viewModel.faceRect.x
            y: tileView.viewModel.faceRect.y
            width: tileView.viewModel.faceRect.width
            height: tileView.viewModel.faceRect.height
            sourceComponent: {
                switch (tileView.viewModel.faceKind) {
                case "app": return appFace
                case "minimizedWindow": return minimizedWindowFace
                case "trash": return trashFace
                case "divider": return dividerFace
                case "spacer": return spacerFace
                case "folder": return folderFace
                case "appFolder": return appFolderFace
                }
                if (tileView.viewModel.widgetSpan > 0 && TileWidgetFace.source.toString() !== "")
                    return widgetFace
                return placeholderFace
            }
        }
    }

    Component {
        id: appFace
        AppTileView { model: tileView.viewModel.appFace; pressed: tileView.viewModel.isPressHighlighted; iconPixelSize: tileView.iconPixelSize }
    }
    Component {
        id: minimizedWindowFace
        MinimizedWindowTileView { model: tileView.viewModel.minimizedWindowFace; iconPixelSize: tileView.iconPixelSize }
    }
    Component {
        id: trashFace
        TrashTileView { model: tileView.viewModel.trashFace; pressed: tileView.viewModel.isPressHighlighted; iconPixelSize: tileView.iconPixelSize }
    }
    Component {
        id: dividerFace
        DividerTileView { model: tileView.viewModel.dividerFace }
    }
    Component {
        id: spacerFace
        SpacerTileView {}
    }
    Component {
        id: widgetFace
        Loader {
            id: widgetLoader
            source: TileWidgetFace.source
            Binding { target: widgetLoader.item; property: "tileId"; value: tileView.tileId; when: widgetLoader.item !== null }
            Binding { target: widgetLoader.item; property: "tile"; value: tileView.tile; when: widgetLoader.item !== null }
            Binding { target: widgetLoader.item; property: "cornerRadius"; value: tileView.viewModel.faceCornerRadius; when: widgetLoader.item !== null }
            Binding { target: widgetLoader.item; property: "renderedSpan"; value: tileView.viewModel.widgetSpan; when: widgetLoader.item !== null }
        }
    }
    Component {
        id: folderFace
        FolderTileView { model: tileView.viewModel.folderFace; iconPixelSize: tileView.iconPixelSize }
    }
    Component {
        id: appFolderFace
        AppFolderTileView {
            tile: tileView.tile
            cornerRadius: tileView.viewModel.faceCornerRadius
            suppressesBackdrop: tileView.viewModel.isDragging
        }
    }
    Component {
        id: placeholderFace
        PlaceholderTileView { model: tileView.viewModel.placeholderFace; pressed: tileView.viewModel.isPressHighlighted; iconPixelSize: tileView.iconPixelSize }
    }

    Rectangle {
        objectName: "runningIndicator"
        enabled: false
        visible: tileView.viewModel.showsIndicator && !tileView.viewModel.indicatorIsImage
        x: visible ? tileView.viewModel.indicatorRect.x : 0
        y: visible ? tileView.viewModel.indicatorRect.y : 0
        width: visible ? tileView.viewModel.indicatorRect.width : 0
        height: visible ? tileView.viewModel.indicatorRect.height : 0
        radius: tileView.viewModel.indicatorRadius
        color: tileView.viewModel.indicatorColor
    }

    Loader {
        objectName: "runningIndicatorImage"
        enabled: false
        active: tileView.viewModel.showsIndicator && tileView.viewModel.indicatorIsImage
        visible: active
        x: active ? tileView.viewModel.indicatorRect.x + (tileView.viewModel.indicatorRect.width - width) / 2 : 0
        y: active ? tileView.viewModel.indicatorRect.y + (tileView.viewModel.indicatorRect.height - height) / 2 : 0
        width: active ? tileView.viewModel.indicatorImageBox.width : 0
        height: active ? tileView.viewModel.indicatorImageBox.height : 0
        rotation: active ? tileView.viewModel.indicatorRotation : 0
        sourceComponent: Image {
            source: tileView.viewModel.indicatorImage
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
    }

    Loader {
        objectName: "badge"
        anchors.fill: active ? parent : undefined
        enabled: false
        active: tileView.viewModel.showsBadge
        visible: active
        sourceComponent: DockBadgeView { model: tileView.viewModel.badge }
    }

    // In the dock, the container hands each tile its hover (`hoverFromContainer`): one
    // item for the dock instead of a handler per tile. Never made there, this one leaves
    // the tile out of the scene's hover delivery, which otherwise visits its items at
    // every move.
    Loader {
        anchors.fill: active ? parent : undefined
        active: !tileView.hoverFromContainer
        // Inactive, it stays out of the scene's search for the items under the pointer.
        visible: active
        sourceComponent: Item {
            HoverHandler {
                onHoveredChanged: tileView.viewModel.handleHover(hovered, tileView.mapToGlobal(0, 0))
            }
        }
    }

    // The gestures begin with a press. Their handlers live in an item enabled only while a
    // button is down: the scene asks every handler of every enabled item whether it wants
    // each hover move (this was most of a hover move's cost), and skips disabled items.
    Item {
        objectName: "gestures"
        anchors.fill: parent
        enabled: TilePointerButtons.down

        // Four points of travel start a drag; a shorter move stays a click.
        DragHandler {
            id: dragGesture
            objectName: "dragGesture"
            target: null
            enabled: tileView.draggable
            dragThreshold: 4
            acceptedButtons: Qt.LeftButton
            onCentroidChanged: if (active) tileView.dragMoved(centroid.scenePosition, centroid.scenePressPosition)
            onActiveChanged: if (active) tileView.dragMoved(centroid.scenePosition, centroid.scenePressPosition); else tileView.dragReleased()
        }

        // A Control-click opens the tile's menu when it has one; any other click taps.
        TapHandler {
            id: primaryTap
            acceptedButtons: Qt.LeftButton
            onTapped: (eventPoint, button) => { if (!tileView.viewModel.contextMenuRequested(button, primaryTap.point.modifiers, tileView.mapToGlobal(0, 0))) tileView.viewModel.handleTap() }
        }

        // A secondary click opens the tile's menu; it never reaches the dock's background.
        TapHandler {
            id: secondaryTap
            objectName: "secondaryTap"
            acceptedButtons: Qt.RightButton
            gesturePolicy: TapHandler.WithinBounds
            onTapped: (eventPoint, button) => tileView.viewModel.contextMenuRequested(button, secondaryTap.point.modifiers, tileView.mapToGlobal(0, 0))
        }
    }

    // The dock's one tooltip window follows the tile whose tooltip shows.
    Connections {
        target: tileView.viewModel
        function onStateChanged() {
            if (tileView.viewModel.isTooltipPresented)
                TileTooltipHost.present(tileView.viewModel.tooltip);
            if (tileView.viewModel.isFolderPopoverPresented)
                FolderSurfaceHost.attach(tileView.viewModel.folderPopover, tileView.viewModel.folderFan);
        }
    }

}
