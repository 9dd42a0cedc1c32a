pragma ComponentBehavior: Bound
import QtQuick
import Palvo.DockWindow

// One gallery section: a separator after the first, the item's title and variant count,
// and a grid of three columns of cards.
Column {
    id: section

    required property var modelData
    required property DockEditorOverlayViewModel viewModel
    required property color foreground

    objectName: "section:" + modelData.sectionId

    Item {
        visible: section.modelData.showsSeparator
        width: parent.width
        height: 49
        Rectangle {
            objectName: "sectionSeparator"
            y: 24
            width: parent.width
            height: 1
            color: Qt.rgba(section.foreground.r, section.foreground.g, section.foreground.b, 0.08)
        }
    }

    Column {
        width: parent.width
        spacing: 18

        Row {
            spacing: 12
            Text {
                id: sectionTitle
                text: section.modelData.title
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: section.foreground
            }
            Text {
                objectName: "variantCount"
                anchors.baseline: sectionTitle.baseline
                text: section.modelData.variantCountText
                font.pixelSize: 12
                color: Qt.rgba(section.foreground.r, section.foreground.g, section.foreground.b, 0.6)
            }
        }

        Grid {
            id: grid
            width: parent.width
            columns: 3
            columnSpacing: 16
            rowSpacing: 16
            Repeater {
                model: section.modelData.variants
                delegate: DockEditorGalleryVariantCard {
                    width: (grid.width - 32) / 3
                    viewModel: section.viewModel
                    foreground: section.foreground
                }
            }
        }
    }
}
