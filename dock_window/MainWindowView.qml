pragma ComponentBehavior: Bound
import QtQuick
import Palvo.DockWindow
import Palvo.Tiles

// The dock's root view: the hosting area inside the window's content insets, the chrome
// resting against the dock's edge and the tile container over it.
Item {
    id: root

    required property MainWindowViewModel viewModel
    required property TileContainerViewModel containerModel

    Item {
        id: host
        objectName: "host"
        x: root.viewModel.hostRect.x
        y: root.viewModel.hostRect.y
        width: root.viewModel.hostRect.width
        height: root.viewModel.hostRect.height

        DockChromeItem {
            id: chrome
            objectName: "chrome"
            x: root.viewModel.chromeRect.x
            y: root.viewModel.chromeRect.y
            width: root.viewModel.chromeRect.width
            height: root.viewModel.chromeRect.height
            radiusTopLeft: root.viewModel.radiusTopLeft
            radiusTopRight: root.viewModel.radiusTopRight
            radiusBottomRight: root.viewModel.radiusBottomRight
            radiusBottomLeft: root.viewModel.radiusBottomLeft
            tintColor: root.viewModel.tintColor
            backgroundImage: root.viewModel.backgroundImage
            spriteImage: root.viewModel.spriteImage
            spriteCapWidth: root.viewModel.spriteCapWidth
            imageRotation: root.viewModel.imageRotation
            borderKind: root.viewModel.borderKind
            borderColor: root.viewModel.borderColor
            borderWidth: root.viewModel.borderWidth
            glassLayer: root.viewModel.glassLayer

            // A secondary click on the dock's background opens the dock's own menu;
            // clicks on tiles stay with the tiles.
            DockBackgroundMenuModel { id: backgroundMenu }
            Item {
                anchors.fill: parent
                // Enabled only while a button is down, like the tiles' gestures: the scene
                // asks an enabled item's handlers about every hover move.
                enabled: TilePointerButtons.down
                TapHandler {
                    objectName: "backgroundMenuTap"
                    acceptedButtons: Qt.RightButton
                    onTapped: (eventPoint, button) => backgroundMenu.open(button, point.modifiers, chrome.mapToGlobal(eventPoint.position), Qt.rect(chrome.mapToGlobal(0, 0).x, chrome.mapToGlobal(0, 0).y, chrome.width, chrome.height))
                }
            }

            Behavior on x {
                enabled: root.viewModel.animatesChromeResize
                NumberAnimation { duration: root.viewModel.chromeAnimationMilliseconds; easing.type: Easing.InOutQuad }
            }
            Behavior on y {
                enabled: root.viewModel.animatesChromeResize
                NumberAnimation { duration: root.viewModel.chromeAnimationMilliseconds; easing.type: Easing.InOutQuad }
            }
            Behavior on width {
                enabled: root.viewModel.animatesChromeResize
                NumberAnimation { duration: root.viewModel.chromeAnimationMilliseconds; easing.type: Easing.InOutQuad }
            }
            Behavior on height {
                enabled: root.viewModel.animatesChromeResize
                NumberAnimation { duration: root.viewModel.chromeAnimationMilliseconds; easing.type: Easing.InOutQuad }
            }
        }

        TileContainerView {
            objectName: "tileContainer"
            anchors.fill: parent
            model: root.containerModel
        }
    }
}
