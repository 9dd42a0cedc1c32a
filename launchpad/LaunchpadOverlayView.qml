import QtQuick
import QtQuick.Controls
import QtQuick.Window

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

    // One cell: the entry's card; a click opens it, a press moving 6 points drags it.
    component Cell: Item {
        id: cell
        required property var modelData
        readonly property bool isDragged: modelData.layoutItemID === vm.draggedItemID
        readonly property bool isMergeTarget: modelData.layoutItemID === vm.mergeTargetItemID
        readonly property point offset: vm.dragOffset(modelData.layoutItemID, vm.dragRevision)
        objectName: "cell:" + modelData.entryID
        width: vm.cellSide
        height: vm.cellSide
        opacity: isDragged ? 0.18 : 1
        scale: isMergeTarget ? 1.08 : 1
        Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
        transform: Translate {
            x: cell.offset.x
            y: cell.offset.y
            Behavior on x { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
            Behavior on y { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        }
        LaunchpadAppCard {
            visible: !cell.modelData.isFolder
            entry: cell.modelData
            cellSide: vm.cellSide
            iconSide: vm.iconSide
            spacing: vm.cardSpacing
            labelFontSize: vm.labelFontSize
            primary: root.primary
        }
        Loader {
            active: cell.modelData.isFolder
            sourceComponent: LaunchpadFolderCard {
                entry: cell.modelData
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
        MouseArea {
            id: press
            property point start
            property bool dragging: false
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            // Once dragging, the pages' swipe must not take the pointer away.
            preventStealing: dragging
            function scrollOffset() {
                const view = cell.GridView.view
                return view ? view.contentY + view.topMargin : 0
            }
            onPressed: (mouse) => {
                dragging = false
                if (mouse.button === Qt.RightButton) {
                    const items = vm.contextMenuItems(cell.modelData.entryID)
                    if (items.length > 0) {
                        cellMenu.items = items
                        cellMenu.popup()
                    }
                    return
                }
                start = mapToItem(root, mouse.x, mouse.y)
            }
            onPositionChanged: (mouse) => {
                if (!(mouse.buttons & Qt.LeftButton))
                    return
                const p = mapToItem(root, mouse.x, mouse.y)
                if (!dragging && Math.hypot(p.x - start.x, p.y - start.y) >= 6)
                    dragging = true
                if (dragging)
                    vm.handleDragChanged(cell.modelData.layoutItemID, p.x, p.y, scrollOffset())
            }
            onReleased: (mouse) => {
                if (mouse.button !== Qt.LeftButton)
                    return
                if (dragging)
                    vm.handleDragEnded(cell.modelData.layoutItemID)
                else
                    vm.openEntry(cell.modelData.entryID)
                dragging = false
            }
            onCanceled: {
                if (dragging)
                    vm.handleDragEnded(cell.modelData.layoutItemID)
                dragging = false
            }
        }
        Menu {
            id: cellMenu
            objectName: "cellMenu"
            property var items: []
            Repeater {
                model: cellMenu.items
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    palette.windowText: modelData.destructive ? "#d0302a" : undefined
                    onTriggered: vm.performContextCommand(cell.modelData.entryID, modelData.command)
                }
            }
        }
    }

    // 1. Backdrop picture.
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
                            delegate: Cell {}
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
            delegate: Cell {}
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
    Item {
        id: topBand
        objectName: "topBand"
        width: parent.width
        height: vm.searchBarTopInset + vm.searchBarHeight
        MouseArea {
            anchors.fill: parent
            onClicked: vm.dismiss()
        }
        Rectangle {
            id: capsule
            objectName: "searchCapsule"
            anchors.horizontalCenter: parent.horizontalCenter
            y: vm.searchBarTopInset + (vm.searchBarHeight - height) / 2
            width: vm.searchBarWidth
            height: searchRow.height + 16
            radius: height / 2
            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.14)
            border.width: 1
            border.color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.22)
            MouseArea {
                anchors.fill: parent
                onClicked: field.forceActiveFocus()
            }
            Row {
                id: searchRow
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Item {
                    objectName: "magnifier"
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: 0.7
                    Rectangle {
                        width: 12; height: 12; radius: 6
                        color: "transparent"
                        border.width: 2
                        border.color: root.primary
                    }
                    Rectangle {
                        x: 11; y: 10; width: 2.5; height: 8; radius: 1
                        rotation: -45
                        color: root.primary
                    }
                }
                TextInput {
                    id: field
                    objectName: "searchField"
                    width: capsule.width - 24 - 18 - 12 - (clearButton.visible ? clearButton.width + 12 : 0) - optionsButton.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.95)
                    selectionColor: Qt.rgba(0.2, 0.45, 0.95, 0.6)
                    font.pixelSize: 15
                    clip: true
                    focus: true
                    text: vm.searchText
                    onTextEdited: vm.searchText = text
                    Text {
                        objectName: "searchPlaceholder"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text.length === 0
                        text: qsTr("Search Applications")
                        color: root.primary
                        opacity: 0.55
                        font: field.font
                    }
                    Connections {
                        target: vm
                        function onSearchTextChanged() { if (field.text !== vm.searchText) field.text = vm.searchText }
                        function onSearchFocusRequested() { field.forceActiveFocus() }
                    }
                }
                Rectangle {
                    id: clearButton
                    objectName: "clearButton"
                    visible: vm.showsClearButton
                    width: 16; height: 16; radius: 8
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.45)
                    Text {
                        anchors.centerIn: parent
                        text: "\u00d7"
                        font.pixelSize: 13
                        font.bold: true
                        color: root.primary.hslLightness > 0.5 ? "black" : "white"
                        opacity: 0.8
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: vm.clearSearch()
                    }
                }
                // The options: the sort order, the navigation and the inspector.
                Item {
                    id: optionsButton
                    objectName: "optionsButton"
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: 0.7
                    ToolTip.visible: optionsArea.containsMouse
                    ToolTip.text: qsTr("Launchpad Options")
                    Text {
                        anchors.centerIn: parent
                        text: "⚙"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: root.primary
                    }
                    MouseArea {
                        id: optionsArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: optionsMenu.popup()
                    }
                    Menu {
                        id: optionsMenu
                        objectName: "optionsMenu"
                        MenuSeparator { contentItem: Text { text: qsTr("Sort"); opacity: 0.6; font.pixelSize: 11 } }
                        Repeater {
                            model: vm.sortModeTitles()
                            delegate: MenuItem {
                                required property int index
                                required property string modelData
                                text: modelData
                                checkable: true
                                checked: vm.sortModeIndex === index
                                onTriggered: vm.setSortModeIndex(index)
                            }
                        }
                        MenuSeparator { contentItem: Text { text: qsTr("Navigation"); opacity: 0.6; font.pixelSize: 11 } }
                        MenuItem {
                            text: qsTr("Paged")
                            checkable: true
                            checked: !vm.continuousNavigation
                            onTriggered: vm.setContinuousNavigation(false)
                        }
                        MenuItem {
                            text: qsTr("Continuous")
                            checkable: true
                            checked: vm.continuousNavigation
                            onTriggered: vm.setContinuousNavigation(true)
                        }
                        MenuSeparator {}
                        MenuItem {
                            text: qsTr("Launchpad Settings…")
                            onTriggered: vm.toggleInspector()
                        }
                    }
                }
            }
        }
    }

    // The opened folder over the grid: a frosted backdrop, the title (a double click
    // renames it) and a card of the folder's applications in pages.
    Item {
        id: openedFolder
        objectName: "openedFolder"
        readonly property var folder: vm.openedFolder
        readonly property bool shown: folder.name !== undefined
        anchors.fill: parent
        z: 1
        visible: opacity > 0
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
        Rectangle {
            anchors.fill: parent
            color: root.primary.hslLightness > 0.5 ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(1, 1, 1, 0.45)
            MouseArea {
                anchors.fill: parent
                onClicked: vm.collapseOpenedFolder()
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: openedFolder.shown ? openedFolder.folder.titleSpacing : 0
            Item {
                width: openedFolder.shown ? openedFolder.folder.cardWidth : 0
                height: Math.max(titleText.implicitHeight, titleField.implicitHeight)
                Text {
                    id: titleText
                    objectName: "openedFolderTitle"
                    visible: !vm.isRenamingOpenedFolder
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: openedFolder.shown ? openedFolder.folder.name : ""
                    color: root.primary
                    font.pixelSize: 30
                    font.weight: Font.DemiBold
                    MouseArea {
                        anchors.fill: parent
                        onDoubleClicked: vm.startOpenedFolderRename()
                    }
                }
                TextInput {
                    id: titleField
                    objectName: "openedFolderTitleField"
                    visible: vm.isRenamingOpenedFolder
                    width: parent.width
                    horizontalAlignment: TextInput.AlignHCenter
                    color: root.primary
                    font: titleText.font
                    text: vm.openedFolderRenameDraft
                    onTextEdited: vm.openedFolderRenameDraft = text
                    onAccepted: vm.commitOpenedFolderRename()
                    onVisibleChanged: if (visible) forceActiveFocus()
                    Text {
                        anchors.centerIn: parent
                        visible: titleField.text.length === 0
                        text: qsTr("Folder name")
                        color: root.primary
                        opacity: 0.4
                        font: titleText.font
                    }
                }
            }
            Rectangle {
                id: folderCard
                objectName: "openedFolderCard"
                width: openedFolder.shown ? openedFolder.folder.cardWidth : 0
                height: openedFolder.shown ? openedFolder.folder.cardHeight : 0
                radius: openedFolder.shown ? openedFolder.folder.cornerRadius : 0
                color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.2)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.1)
                clip: true
                MouseArea { anchors.fill: parent }
                ListView {
                    id: folderPages
                    objectName: "openedFolderPages"
                    y: openedFolder.shown ? openedFolder.folder.verticalInset : 0
                    width: parent.width
                    height: openedFolder.shown ? openedFolder.folder.stripHeight : 0
                    orientation: ListView.Horizontal
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    boundsBehavior: Flickable.StopAtBounds
                    model: openedFolder.shown ? openedFolder.folder.pages : []
                    onMovementEnded: vm.folderPageScrolled(currentIndex)
                    delegate: Item {
                        id: folderPage
                        required property var modelData
                        width: folderPages.width
                        height: folderPages.height
                        Grid {
                            x: (folderPage.width - openedFolder.folder.gridWidth) / 2
                            columns: vm.columnCount
                            columnSpacing: openedFolder.folder.columnSpacing
                            rowSpacing: openedFolder.folder.rowSpacing
                            Repeater {
                                model: folderPage.modelData
                                delegate: Item {
                                    id: folderCell
                                    required property var modelData
                                    readonly property point offset: vm.folderCellOffset(modelData.bundleID, vm.folderDragRevision)
                                    objectName: "folderCell:" + modelData.bundleID
                                    width: vm.cellSide
                                    height: vm.cellSide
                                    opacity: vm.folderDraggedBundleID === modelData.bundleID ? 0 : 1
                                    transform: Translate {
                                        x: folderCell.offset.x
                                        y: folderCell.offset.y
                                        Behavior on x { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
                                        Behavior on y { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
                                    }
                                    LaunchpadAppCard {
                                        entry: folderCell.modelData
                                        cellSide: vm.cellSide
                                        iconSide: vm.iconSide
                                        spacing: vm.cardSpacing
                                        labelFontSize: vm.labelFontSize
                                        primary: root.primary
                                    }
                                    MouseArea {
                                        property point start
                                        property bool dragging: false
                                        anchors.fill: parent
                                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                                        preventStealing: dragging
                                        onPressed: (mouse) => {
                                            dragging = false
                                            if (mouse.button === Qt.RightButton) {
                                                folderCellMenu.popup()
                                                return
                                            }
                                            start = mapToItem(folderCard, mouse.x, mouse.y)
                                        }
                                        onPositionChanged: (mouse) => {
                                            if (!(mouse.buttons & Qt.LeftButton))
                                                return
                                            const p = mapToItem(folderCard, mouse.x, mouse.y)
                                            if (!dragging && Math.hypot(p.x - start.x, p.y - start.y) >= 6)
                                                dragging = true
                                            if (dragging)
                                                vm.folderDragChanged(folderCell.modelData.bundleID, p.x, p.y)
                                        }
                                        onReleased: (mouse) => {
                                            if (mouse.button !== Qt.LeftButton)
                                                return
                                            if (dragging)
                                                vm.folderDragEnded(folderCell.modelData.bundleID)
                                            else
                                                vm.launchFolderApp(folderCell.modelData.bundleID)
                                            dragging = false
                                        }
                                        onCanceled: {
                                            if (dragging)
                                                vm.folderDragEnded(folderCell.modelData.bundleID)
                                            dragging = false
                                        }
                                    }
                                    Menu {
                                        id: folderCellMenu
                                        MenuItem {
                                            text: qsTr("Remove from Folder")
                                            palette.windowText: "#d0302a"
                                            onTriggered: vm.removeFromFolder(folderCell.modelData.bundleID)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Row {
                    objectName: "openedFolderDots"
                    visible: openedFolder.shown && openedFolder.folder.pageCount >= 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: folderPages.y + folderPages.height + 13
                    spacing: 8
                    Repeater {
                        model: openedFolder.shown ? openedFolder.folder.pageCount : 0
                        Rectangle {
                            required property int index
                            width: 6; height: 6; radius: 3
                            color: root.primary
                            opacity: index === openedFolder.folder.currentPage ? 0.85 : 0.3
                            Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                        }
                    }
                }
                // The dragged application follows the pointer.
                Loader {
                    active: vm.folderDraggedBundleID !== ""
                    x: vm.folderDragLocation.x - vm.cellSide / 2
                    y: vm.folderDragLocation.y - vm.cellSide / 2
                    sourceComponent: LaunchpadAppCard {
                        entry: {
                            const pages = openedFolder.folder.pages || []
                            for (const page of pages)
                                for (const card of page)
                                    if (card.bundleID === vm.folderDraggedBundleID)
                                        return card
                            return {}
                        }
                        cellSide: vm.cellSide
                        iconSide: vm.iconSide
                        spacing: vm.cardSpacing
                        labelFontSize: vm.labelFontSize
                        primary: root.primary
                    }
                }
            }
        }
    }

    // The rename dialog of a folder, above everything else.
    Item {
        objectName: "renameDialog"
        anchors.fill: parent
        z: 2
        visible: opacity > 0
        opacity: vm.showsRenameDialog ? 1 : 0
        scale: vm.showsRenameDialog ? 1 : 0.96
        Behavior on opacity { NumberAnimation { duration: 160 } }
        Behavior on scale { NumberAnimation { duration: 160 } }
        onVisibleChanged: if (vm.showsRenameDialog) nameField.forceActiveFocus()
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.35
            MouseArea {
                anchors.fill: parent
                onClicked: vm.finishRenameDialog(false)
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 340
            height: dialogColumn.implicitHeight + 40
            radius: 14
            color: root.primary.hslLightness > 0.5 ? Qt.rgba(0.16, 0.16, 0.18, 0.96) : Qt.rgba(0.96, 0.96, 0.97, 0.96)
            border.width: 1
            border.color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.08)
            MouseArea { anchors.fill: parent }
            Column {
                id: dialogColumn
                x: 20; y: 20
                width: parent.width - 40
                spacing: 12
                Text {
                    text: qsTr("Rename Folder")
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: root.primary
                }
                TextField {
                    id: nameField
                    objectName: "renameField"
                    width: parent.width
                    placeholderText: qsTr("Name")
                    font.pixelSize: 17
                    text: vm.renameDraft
                    onTextEdited: vm.renameDraft = text
                    onAccepted: if (vm.canSaveRename) vm.finishRenameDialog(true)
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    Button {
                        objectName: "renameCancel"
                        text: qsTr("Cancel")
                        onClicked: vm.finishRenameDialog(false)
                    }
                    Button {
                        objectName: "renameSave"
                        text: qsTr("Save")
                        highlighted: true
                        enabled: vm.canSaveRename
                        onClicked: vm.finishRenameDialog(true)
                    }
                }
            }
        }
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
    component PageArrow: Item {
        id: arrow
        property bool enabledState: true
        property string glyph
        signal activated()
        width: 44
        height: 44
        opacity: enabledState ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.12)
        }
        Text {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -2
            text: arrow.glyph
            font.pixelSize: 30
            font.weight: Font.DemiBold
            color: root.primary
            opacity: arrow.enabledState ? 0.85 : 0.2
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (arrow.enabledState) arrow.activated()
        }
    }
    PageArrow {
        objectName: "previousPage"
        visible: vm.showsPageChrome
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\u2039"
        enabledState: vm.canGoToPreviousPage
        onActivated: vm.goToPreviousPage()
    }
    PageArrow {
        objectName: "nextPage"
        visible: vm.showsPageChrome
        x: parent.width - width - 24
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\u203a"
        enabledState: vm.canGoToNextPage
        onActivated: vm.goToNextPage()
    }
}
