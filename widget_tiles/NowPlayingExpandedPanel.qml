pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// The enlarged now-playing widget: the art beside the title, the buttons and the
// progress that advances every second.
Item {
    id: panel
    objectName: "nowPlayingExpandedPanel"
    required property NowPlayingWidgetTileViewModel model
    readonly property var m: model.expanded

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 220 } NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } } }

    Row {
        x: panel.m.contentPadding
        y: panel.m.contentPadding
        width: panel.width - 2 * panel.m.contentPadding
        height: panel.height - 2 * panel.m.contentPadding
        spacing: panel.m.contentGap

        WidgetImageItem {
            objectName: "expandedArtwork"
            width: panel.m.artworkSize
            height: panel.m.artworkSize
            image: panel.model.artwork
            radius: panel.m.artworkCornerRadius
        }

        Item {
            width: Math.max(0, parent.width - panel.m.artworkSize - parent.spacing)
            height: parent.height
            Column {
                width: parent.width
                spacing: panel.m.titleStackSpacing
                Text {
                    objectName: "expandedTitle"
                    width: parent.width
                    text: panel.model.displayTitle
                    color: panel.model.primaryColor
                    font.pixelSize: panel.m.titleFontSize
                    font.weight: Font.DemiBold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "expandedSubtitle"
                    width: parent.width
                    text: panel.model.expandedSubtitle
                    color: panel.model.secondaryColor
                    font.pixelSize: panel.m.subtitleFontSize
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
            }
            Column {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: panel.m.sectionSpacing
                Row {
                    objectName: "expandedButtons"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: panel.m.controlClusterSpacing
                    readonly property color circle: Qt.rgba(panel.model.secondaryColor.r, panel.model.secondaryColor.g, panel.model.secondaryColor.b, 0.18)
                    WidgetButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "backward.fill"; glyphSize: panel.m.controlIconSize * 0.7; glyphColor: panel.model.primaryColor; circleColor: parent.circle
                        width: panel.m.controlButtonSize; height: width
                        onClicked: panel.model.previousTrack()
                    }
                    WidgetButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: panel.model.playGlyph; glyphSize: panel.m.primaryControlIconSize * 0.8; glyphColor: panel.model.primaryColor; circleColor: parent.circle
                        width: panel.m.primaryControlButtonSize; height: width
                        onClicked: panel.model.playOrPause()
                    }
                    WidgetButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "forward.fill"; glyphSize: panel.m.controlIconSize * 0.7; glyphColor: panel.model.primaryColor; circleColor: parent.circle
                        width: panel.m.controlButtonSize; height: width
                        onClicked: panel.model.nextTrack()
                    }
                    WidgetButton {
                        objectName: "favorite"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.model.showsFavorite
                        symbol: panel.model.favoriteGlyph; glyphSize: panel.m.controlIconSize; glyphColor: panel.model.primaryColor; circleColor: parent.circle
                        width: panel.m.controlButtonSize; height: width
                        onClicked: panel.model.toggleFavorite()
                    }
                    WidgetButton {
                        objectName: "lyricsButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.model.showsLyricsButton
                        symbol: "quote.bubble.fill"; glyphSize: panel.m.controlIconSize; glyphColor: panel.model.primaryColor; circleColor: parent.circle
                        width: panel.m.controlButtonSize; height: width
                        onClicked: panel.model.toggleLyricsPanel()
                    }
                }
                Column {
                    width: parent.width
                    spacing: panel.m.progressLabelSpacing
                    Rectangle {
                        objectName: "progressTrack"
                        width: parent.width
                        height: panel.m.progressBarHeight
                        radius: height / 2
                        color: Qt.rgba(panel.model.secondaryColor.r, panel.model.secondaryColor.g, panel.model.secondaryColor.b, 0.28)
                        Rectangle {
                            objectName: "progressFill"
                            width: Math.max(parent.width * panel.model.progressFraction, 0)
                            height: parent.height
                            radius: height / 2
                            color: panel.model.primaryColor
                        }
                    }
                    Item {
                        width: parent.width
                        height: elapsed.implicitHeight
                        Text {
                            id: elapsed
                            objectName: "elapsed"
                            text: panel.model.elapsedText
                            color: panel.model.secondaryColor
                            font.pixelSize: panel.m.timestampFontSize
                            font.weight: Font.Medium
                        }
                        Text {
                            objectName: "remaining"
                            anchors.right: parent.right
                            text: panel.model.trailingText
                            color: panel.model.secondaryColor
                            font.pixelSize: panel.m.timestampFontSize
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
    }
}
