import QtQuick
import Palvo.WidgetTiles

// The now-playing widget: cover art on the art's mean colour with the track and the
// transport buttons; enlarged, the expanded panel and the lyrics panel over it.
WidgetFrame {
    id: root
    objectName: "nowPlayingWidget"

    property string owner
    property int renderedSpan: 1
    property bool isWithinStack: false
    property bool isExpanded: false
    property bool isExpandedPreviewOpen: false
    readonly property NowPlayingWidgetTileViewModel model: np

    backgroundColor: np.tintColor
    showsBorder: np.showsBorder
    contentOpacity: np.contentOpacity

    NowPlayingWidgetTileViewModel {
        id: np
        ownerBundleIdentifier: root.owner
        renderedSpan: root.renderedSpan
        size: Qt.size(root.width, root.height)
        cornerRadius: root.cornerRadius
        isWithinStack: root.isWithinStack
        isExpanded: root.isExpanded
        isExpandedPreviewOpen: root.isExpandedPreviewOpen
        active: root.visible
    }

    Item {
        id: compactFace
        objectName: "compactFace"
        anchors.fill: parent
        opacity: np.compactFaceOpacity
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }

        // One tile: the art over the whole tile, and a play or pause cue while hovered.
        Item {
            anchors.fill: parent
            visible: np.renderedSpan === 1
            WidgetImageItem {
                objectName: "artwork"
                anchors.fill: parent
                image: np.artwork
                radius: np.compact.artworkCornerRadius
            }
            WidgetImageItem {
                objectName: "playerIcon"
                visible: np.showsPlayerIcon
                anchors.centerIn: parent
                width: Math.round(Math.min(parent.width, parent.height) * 0.6)
                height: width
                image: np.playerIcon
                placeholderColor: "transparent"
            }
            Rectangle {
                objectName: "hoverOverlay"
                anchors.fill: parent
                visible: np.isHovering
                radius: root.cornerRadius
                color: Qt.rgba(0, 0, 0, 0.18)
                WidgetGlyph {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: np.hoverGlyphOffset
                    symbol: np.playGlyph
                    size: np.compact.hoverIconSize
                    color: Qt.rgba(1, 1, 1, 0.95)
                }
            }
            HoverHandler { onHoveredChanged: np.isHovering = hovered }
        }

        // Two to four tiles: art, then the buttons (two) or the texts and buttons.
        Row {
            objectName: "compactRow"
            visible: np.renderedSpan > 1
            x: np.compact.contentPadding
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * np.compact.contentPadding
            spacing: np.compact.contentSpacing
            WidgetImageItem {
                width: np.compact.artworkSize
                height: np.compact.artworkSize
                anchors.verticalCenter: parent.verticalCenter
                image: np.artwork
                radius: np.compact.artworkCornerRadius
            }
            Column {
                objectName: "texts"
                visible: np.renderedSpan > 2
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - np.compact.artworkSize - trailingButtons.width - 2 * parent.spacing - np.compact.controlTrailingPadding)
                spacing: np.compact.textSpacing
                Text {
                    objectName: "title"
                    width: parent.width
                    text: np.compactTitle
                    color: np.primaryColor
                    font.pixelSize: Math.max(1, np.compact.titleFontSize)
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "subtitle"
                    width: parent.width
                    visible: np.displaySubtitle !== ""
                    text: np.displaySubtitle
                    color: np.secondaryColor
                    font.pixelSize: Math.max(1, np.compact.subtitleFontSize)
                    elide: Text.ElideRight
                }
            }
            Row {
                id: trailingButtons
                objectName: "buttons"
                anchors.verticalCenter: parent.verticalCenter
                spacing: np.renderedSpan === 2 ? np.compact.controlSpacing : np.compact.contentSpacing
                WidgetButton {
                    visible: np.renderedSpan === 2
                    symbol: "backward.fill"; glyphSize: np.compact.controlIconSize * 0.6; glyphColor: np.primaryColor
                    width: np.compact.controlButtonSize; height: width
                    onClicked: np.previousTrack()
                }
                WidgetButton {
                    objectName: "playPause"
                    symbol: np.playGlyph; glyphSize: np.compact.controlIconSize * 0.75; glyphColor: np.primaryColor
                    width: np.compact.controlButtonSize; height: width
                    onClicked: np.playOrPause()
                }
                WidgetButton {
                    symbol: "forward.fill"; glyphSize: np.compact.controlIconSize * 0.6; glyphColor: np.primaryColor
                    width: np.compact.controlButtonSize; height: width
                    onClicked: np.nextTrack()
                }
            }
        }
    }

    Loader {
        objectName: "expandedPanel"
        anchors.fill: parent
        active: np.isExpanded
        sourceComponent: NowPlayingExpandedPanel { model: np }
    }

    Loader {
        objectName: "lyricsPanel"
        anchors.fill: parent
        active: np.isExpanded && np.isLyricsOverlayPresented
        sourceComponent: Rectangle {
            radius: root.cornerRadius
            color: Qt.rgba(np.tintColor.r, np.tintColor.g, np.tintColor.b, 0.92)
            Item {
                anchors.fill: parent
                anchors.margins: np.expanded.contentPadding
                Loader {
                    anchors.fill: parent
                    sourceComponent: {
                        switch (np.lyricsMode) {
                        case "karaoke": return karaoke
                        case "plain": return plain
                        case "unavailable": return unavailable
                        }
                        return loading
                    }
                }
                WidgetButton {
                    objectName: "closeLyrics"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    symbol: "xmark"; glyphSize: np.expanded.controlIconSize; glyphColor: np.primaryColor
                    circleColor: Qt.rgba(np.secondaryColor.r, np.secondaryColor.g, np.secondaryColor.b, 0.18)
                    width: np.expanded.controlButtonSize; height: width
                    onClicked: np.closeLyricsPanel()
                }
            }
        }
    }
    Component {
        id: karaoke
        KaraokeLyricsView {
            model: np.karaoke
            lineSpacing: 4 * np.expanded.titleStackSpacing
            fontSize: 1.2 * np.expanded.titleFontSize
            blankHeight: np.expanded.controlButtonSize
            primaryColor: np.primaryColor
            secondaryColor: np.secondaryColor
        }
    }
    Component {
        id: plain
        Flickable {
            contentHeight: plainText.height
            clip: true
            TextEdit {
                id: plainText
                width: parent.width
                readOnly: true
                selectByMouse: true
                text: np.lyricsPlainText
                color: np.primaryColor
                font.pixelSize: np.expanded.subtitleFontSize
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: unavailable
        Text {
            objectName: "noLyrics"
            text: np.noLyricsText
            color: np.secondaryColor
            font.pixelSize: np.expanded.subtitleFontSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    Component {
        id: loading
        WidgetSpinner { color: np.primaryColor }
    }
}
