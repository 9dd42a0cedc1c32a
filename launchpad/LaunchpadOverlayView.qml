import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Palvo.Themes

// The launchpad over a whole screen: backdrop, dim layer, the grid (pages or one
// continuous grid), the search band with the page dots, and the page arrows. All
// values come from the view model; this file lays out and forwards input.
Item {
    id: root
    required property QtObject viewModel
    readonly property QtObject vm: viewModel
    readonly property color primary: vm.primaryColor

    width: 1440
    height: 900
    onWidthChanged: vm.setViewSize(width, height)
    onHeightChanged: vm.setViewSize(width, height)
    Component.onCompleted: vm.setViewSize(width, height)

    // 1. Backdrop picture; without one, where the window server blurs nothing, the
    // blurred picture of the screen the launchpad covers (drawn only where there is one).
    GlassBackdropItem {
        objectName: "capturedBackdrop"
        anchors.fill: parent
        visible: hasPicture && vm.backdropSource.toString() === ""
    }
    Image {
        objectName: "backdrop"
        anchors.fill: parent
        source: vm.backdropSource
        visible: vm.backdropSource.toString() !== ""
        sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
    }

    // 2. Dim layer; a click on it closes the launchpad.
    Rectangle {
        objectName: "dimLayer"
        anchors.fill: parent
        color: "black"
        opacity: vm.dimOpacity
    }
    MouseArea {
        anchors.fill: parent
        onClicked: vm.dismiss()
    }

    // 3. The grid.
    Loader {
        id: gridLoader
        anchors.fill: parent
        sourceComponent: vm.paged ? pagedGrid : continuousGrid
    }

    Component {
        id: pagedGrid
        Item {
            ListView {
                id: pages
                objectName: "pages"
                anchors.fill: parent
                anchors.topMargin: vm.contentTopInset
                anchors.bottomMargin: vm.contentBottomInset
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 220
                boundsBehavior: Flickable.StopAtBounds
                cacheBuffer: Math.max(0, width)
                model: vm.pageCount
                currentIndex: vm.currentPageIndex
                // Only a swipe tells the model where the view settled; a new list of
                // pages keeps the page the model has.
                onMovementEnded: vm.pageScrolled(currentIndex)
                onCountChanged: currentIndex = vm.currentPageIndex
                delegate: Item {
                    id: page
                    required property int index
                    objectName: "page-" + index
                    width: pages.width
                    height: pages.height
                    MouseArea {
                        anchors.fill: parent
                        onClicked: vm.dismiss()
                    }
                    Grid {
                        x: (page.width - vm.gridWidth) / 2
                        columns: vm.columnCount
                        columnSpacing: vm.columnSpacing
                        rowSpacing: vm.rowSpacing
                        Repeater {
                            model: vm.pageEntries(page.index, vm.revision)
                            delegate: LaunchpadCell {
                                vm: root.vm
                                overlay: root
                                primary: root.primary
                            }
                        }
                    }
                }
                Connections {
                    target: vm
                    function onPageScrollRequested(page) { pages.currentIndex = page }
                }
            }
            // Wheels and touchpads turn pages; clicks pass through.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: (wheel) => { vm.scroll(wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x, wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y, wheel.pixelDelta.x === 0 && wheel.pixelDelta.y === 0); wheel.accepted = true }
            }
        }
    }

    Component {
        id: continuousGrid
        GridView {
            id: grid
            objectName: "continuousGrid"
            cellWidth: vm.cellSide + vm.columnSpacing
            cellHeight: vm.cellSide + vm.rowSpacing
            leftMargin: (width - vm.gridWidth) / 2
            rightMargin: leftMargin - vm.columnSpacing
            topMargin: vm.contentTopInset
            bottomMargin: vm.continuousBottomInset
            cacheBuffer: Math.max(0, height)
            model: vm.displayedEntries
            delegate: LaunchpadCell {
                vm: root.vm
                overlay: root
                primary: root.primary
            }
            // Empty space around and between the cells closes the launchpad.
            MouseArea {
                parent: grid.contentItem
                z: -1
                x: -grid.leftMargin
                y: -grid.topMargin
                width: grid.width
                height: Math.max(grid.contentHeight + grid.topMargin + grid.bottomMargin, grid.height)
                onClicked: vm.dismiss()
            }
            Connections {
                target: vm
                function onEntryRevealRequested(index) { grid.positionViewAtIndex(index, GridView.Center) }
            }
        }
    }

    // The dragged card follows the pointer above the grid.
    Loader {
        z: 10
        active: vm.draggedItemID !== ""
        x: vm.dragLocation.x - vm.cellSide / 2
        y: vm.dragLocation.y - vm.cellSide / 2
        sourceComponent: dragImage
    }
    Component {
        id: dragImage
        Item {
            objectName: "dragImage"
            width: vm.cellSide
            height: vm.cellSide
            LaunchpadAppCard {
                visible: !vm.draggedCard.isFolder
                entry: vm.draggedCard
                cellSide: vm.cellSide
                iconSide: vm.iconSide
                spacing: vm.cardSpacing
                labelFontSize: vm.labelFontSize
                primary: root.primary
            }
            Loader {
                active: vm.draggedCard.isFolder === true
                sourceComponent: LaunchpadFolderCard {
                    entry: vm.draggedCard
                    cellSide: vm.cellSide
                    tileSide: vm.iconSide
                    spacing: vm.cardSpacing
                    labelFontSize: vm.labelFontSize
                    inset: vm.folderInset
                    innerPadding: vm.folderInnerPadding
                    gap: vm.folderGap
                    miniatureSide: vm.folderMiniatureSide
                    cornerRadius: vm.folderCornerRadius
                    primary: root.primary
                }
            }
        }
    }

    // 4. The top band with the search capsule, and the page dots.
    LaunchpadSearchBand {
        vm: root.vm
        primary: root.primary
    }

    // The opened folder over the grid.
    LaunchpadOpenedFolder {
        vm: root.vm
        primary: root.primary
    }

    // The rename dialog of a folder, above everything else.
    LaunchpadRenameDialog {
        vm: root.vm
        primary: root.primary
    }

    Row {
        objectName: "pageDots"
        visible: vm.showsPageChrome
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: vm.pageIndicatorBottomInset
        spacing: 10
        Repeater {
            model: vm.showsPageChrome ? vm.pageCount : 0
            Item {
                required property int index
                width: 23
                height: 23
                Rectangle {
                    anchors.centerIn: parent
                    width: 7; height: 7; radius: 3.5
                    color: root.primary
                    opacity: index === vm.currentPageIndex ? 0.85 : 0.3
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: vm.goToPage(index)
                }
            }
        }
    }

    // 5. Page arrows.
    LaunchpadPageArrow {
        primary: root.primary
        objectName: "previousPage"
        visible: vm.showsPageChrome
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.left"
        enabledState: vm.canGoToPreviousPage
        onActivated: vm.goToPreviousPage()
    }
    LaunchpadPageArrow {
        primary: root.primary
        objectName: "nextPage"
        visible: vm.showsPageChrome
        x: parent.width - width - 24
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.right"
        enabledState: vm.canGoToNextPage
        onActivated: vm.goToNextPage()
    }
}
