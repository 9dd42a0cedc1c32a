import QtQuick
import Palvo.DockWindow
import Palvo.Tiles

// One width variant of a gallery item: its preview, which is what the user drags into
// the dock, over its title and description.
Column {
    id: card

    required property var modelData
    required property DockEditorOverlayViewModel viewModel
    required property color foreground

    objectName: "card:" + modelData.variantId
    spacing: 14

    Item {
        id: previewArea
        objectName: "preview:" + card.modelData.variantId
        width: card.width
        height: Math.max(card.viewModel.minimumPreviewHeight, card.modelData.previewHeight)

        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: { "text/plain": card.modelData.variantId }
        Drag.onDragStarted: card.viewModel.beginPaletteDrag(card.modelData.variantId)
        Drag.onDragFinished: {
            previewArea.Drag.active = false
            card.viewModel.paletteDragEnded()
        }

        // Set rather than bound: the drag session takes the pointer from the handler,
        // which must not end the drag it started.
        DragHandler {
            target: null
            onActiveChanged: if (active) previewArea.Drag.active = true
        }

        Item {
            id: previewFrame
            objectName: "previewFrame"
            anchors.centerIn: parent
            width: card.modelData.previewWidth
            height: card.modelData.previewHeight
        }

        Repeater {
            model: card.modelData.hasShadow ? 3 : 0
            Rectangle {
                required property int index
                x: previewFrame.x - (index + 1) * 3
                y: previewFrame.y - (index + 1) * 3
                width: previewFrame.width + (index + 1) * 6
                height: previewFrame.height + (index + 1) * 6
                radius: card.modelData.cornerRadius + (index + 1) * 3
                color: Qt.rgba(0, 0, 0, 0.06)
            }
        }
        Rectangle {
            visible: card.modelData.hasShadow
            anchors.fill: previewFrame
            radius: card.modelData.cornerRadius
            color: Qt.rgba(0, 0, 0, 0.18)
        }

        Loader {
            active: card.modelData.hasTile
            sourceComponent: TileView {
                tileId: card.modelData.variantId
                tile: card.modelData.tile
                frame: Qt.rect(previewFrame.x, previewFrame.y, previewFrame.width, previewFrame.height)
                renderedSize: previewFrame.height
                zOrder: 0
                scrolls: false
                scrollContent: previewArea
                containerItem: previewArea
                animationMilliseconds: 0
                animates: false
                enabled: false
            }
        }

        DockEditorUtilityPreview {
            visible: card.modelData.utilityKind !== ""
            anchors.centerIn: parent
            kind: card.modelData.utilityKind
            viewModel: card.viewModel
            foreground: card.foreground
        }
    }

    Column {
        width: card.width
        spacing: 4
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.modelData.displayTitle
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: card.foreground
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            text: card.modelData.subtitle
            font.pixelSize: 11
            color: Qt.rgba(card.foreground.r, card.foreground.g, card.foreground.b, 0.6)
        }
    }
}
