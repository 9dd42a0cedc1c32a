pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Palvo.InputShape
import Palvo.AppFolders

// The popover of an application folder: the title (a label that turns into a field on a
// click), the Reorder / Done button, and the grid of the folder's applications with the
// floating icon of a reorder drag. Every value comes from the view model; this file lays
// out, binds and forwards the pointer and the keys.
Rectangle {
    id: popover

    required property AppFolderPopoverViewModel viewModel

    width: viewModel.contentSize.width
    height: viewModel.contentSize.height
    radius: 12
    color: Qt.rgba(0.96, 0.96, 0.97, 0.97)
    border.color: Qt.rgba(0, 0, 0, 0.18)
    border.width: 1

    // Past the rounded corners the pointer reaches the windows below.
    InputArea { anchors.fill: parent; radius: popover.radius }

    Keys.onEscapePressed: popover.viewModel.close()
    Component.onCompleted: popover.forceActiveFocus()

    Item {
        id: header
        objectName: "header"
        x: 20
        y: 16
        width: parent.width - 40
        height: popover.viewModel.headerHeight - y

        Rectangle {
            objectName: "titleHighlight"
            visible: !popover.viewModel.isEditingTitle
            x: titleLabel.x - 4
            y: titleLabel.y - 2
            width: titleLabel.width + 8
            height: titleLabel.height + 4
            radius: 4
            color: Qt.rgba(0, 0, 0, popover.viewModel.titleHighlightOpacity)
        }
        Text {
            id: titleLabel
            objectName: "titleLabel"
            visible: !popover.viewModel.isEditingTitle
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, reorderButton.x - 12)
            text: popover.viewModel.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            HoverHandler { onHoveredChanged: popover.viewModel.isTitleHovered = hovered }
            TapHandler { onTapped: popover.viewModel.beginRename() }
            ToolTip.visible: popover.viewModel.isTitleHovered
            ToolTip.delay: 800
            ToolTip.text: popover.viewModel.renameTooltip
        }
        TextField {
            id: titleField
            objectName: "titleField"
            visible: popover.viewModel.isEditingTitle
            anchors.verticalCenter: parent.verticalCenter
            width: reorderButton.x - 12
            text: popover.viewModel.editingTitle
            placeholderText: popover.viewModel.titlePlaceholder
            font.pixelSize: 15
            font.weight: Font.DemiBold
            background: null
            padding: 0
            onTextEdited: popover.viewModel.editingTitle = text
            onAccepted: popover.viewModel.commitRename()
            Keys.onEscapePressed: popover.viewModel.cancelRename()
            onActiveFocusChanged: popover.viewModel.titleFocusChanged(activeFocus)
        }
        Connections {
            target: popover.viewModel
            function onFocusTitleFieldRequested() { titleField.forceActiveFocus() }
        }
        Text {
            id: reorderButton
            objectName: "reorderButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: popover.viewModel.reorderButtonTitle
            font.pixelSize: 12
            font.weight: Font.Medium
            color: popover.viewModel.isReorderMode ? palette.highlight : Qt.rgba(0, 0, 0, 0.55)
            HoverHandler { id: reorderHover }
            TapHandler { onTapped: popover.viewModel.toggleReorderMode() }
            ToolTip.visible: reorderHover.hovered
            ToolTip.delay: 800
            ToolTip.text: popover.viewModel.reorderButtonTooltip
        }
    }

    Flickable {
        id: scroller
        objectName: "grid"
        y: popover.viewModel.headerHeight
        width: parent.width
        height: parent.height - y
        contentWidth: width
        contentHeight: popover.viewModel.gridHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: !popover.viewModel.isReorderMode && contentHeight > height

        Item {
            id: gridSpace
            width: scroller.width
            height: popover.viewModel.gridHeight

            Repeater {
                // One cell per application, kept while the order changes under a drag.
                model: popover.viewModel.cellCount
                delegate: AppFolderCell {
                    viewModel: popover.viewModel
                    gridSpace: gridSpace
                }
            }

            Image {
                objectName: "floatingIcon"
                visible: popover.viewModel.showsFloatingIcon
                x: popover.viewModel.floatingIconRect.x
                y: popover.viewModel.floatingIconRect.y
                width: popover.viewModel.floatingIconRect.width
                height: popover.viewModel.floatingIconRect.height
                source: popover.viewModel.floatingIconSource
                sourceSize: Qt.size(192, 192)
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                enabled: false
            }
        }
    }
}
