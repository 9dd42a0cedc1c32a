import QtQuick
import QtQuick.Controls

// The opened folder over the grid: a frosted backdrop, the title (a double click
// renames it) and a card of the folder's applications in pages.
Item {
    id: openedFolder
    required property QtObject vm
    required property color primary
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
        color: openedFolder.primary.hslLightness > 0.5 ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(1, 1, 1, 0.45)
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
                color: openedFolder.primary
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
                color: openedFolder.primary
                font: titleText.font
                text: vm.openedFolderRenameDraft
                onTextEdited: vm.openedFolderRenameDraft = text
                onAccepted: vm.commitOpenedFolderRename()
                onVisibleChanged: if (visible) forceActiveFocus()
                Text {
                    anchors.centerIn: parent
                    visible: titleField.text.length === 0
                    text: qsTr("Folder name")
                    color: openedFolder.primary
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
            color: Qt.rgba(openedFolder.primary.r, openedFolder.primary.g, openedFolder.primary.b, 0.2)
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
                                    primary: openedFolder.primary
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
                        color: openedFolder.primary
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
                    primary: openedFolder.primary
                }
            }
        }
    }
}
