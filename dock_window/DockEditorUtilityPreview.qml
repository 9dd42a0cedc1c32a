pragma ComponentBehavior: Bound
import QtQuick
import Palvo.DockWindow
import Palvo.Symbols

// The spacer, flexible spacer and divider between two placeholder tiles.
Row {
    id: scene

    required property string kind
    required property DockEditorOverlayViewModel viewModel
    required property color foreground

    spacing: viewModel.utilitySpacing

    component PlaceholderTile: Rectangle {
        width: scene.viewModel.placeholderTileSize
        height: width
        radius: scene.viewModel.placeholderTileRadius
        color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.08)
    }

    PlaceholderTile {}

    Item {
        width: scene.kind === "flexibleSpacer" ? scene.viewModel.flexibleSpacerWidth : scene.kind === "divider" ? 1 : scene.viewModel.placeholderTileSize
        height: scene.viewModel.placeholderTileSize

        DockEditorDashedTile {
            visible: scene.kind === "spacer"
            anchors.fill: parent
            radius: scene.viewModel.placeholderTileRadius
            color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.32)
        }
        Row {
            visible: scene.kind === "flexibleSpacer"
            anchors.fill: parent
            spacing: 4
            SymbolImage { id: leftArrow; anchors.verticalCenter: parent.verticalCenter; width: scene.viewModel.arrowSize; height: width; symbol: "arrow.left"; color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.45) }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width - leftArrow.width * 2 - 8; height: 1; color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.28) }
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; width: leftArrow.width; height: width; symbol: "arrow.right"; color: leftArrow.color }
        }
        Rectangle {
            visible: scene.kind === "divider"
            anchors.centerIn: parent
            width: 1
            height: scene.viewModel.dividerHeight
            color: Qt.rgba(scene.foreground.r, scene.foreground.g, scene.foreground.b, 0.28)
        }
    }

    PlaceholderTile {}
}
