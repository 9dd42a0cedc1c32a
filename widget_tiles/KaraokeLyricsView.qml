pragma ComponentBehavior: Bound
import QtQuick
import Palvo.WidgetTiles

// Synced lyrics: the sung line lit and kept in the middle, the others faded by their
// distance from it.
Flickable {
    id: view
    objectName: "karaokeLyrics"
    required property KaraokeLyricsViewModel model
    property real lineSpacing: 8
    property real fontSize: 18
    property real blankHeight: 28
    property color primaryColor: "white"
    property color secondaryColor: "gray"

    clip: true
    contentWidth: width
    contentHeight: column.height
    interactive: true

    // Centres the active row; animated after the first placement.
    property bool placed: false
    function centre() { contentY = Math.max(0, Math.min(contentHeight - height, rows.itemAt(model.activeIndex) ? rows.itemAt(model.activeIndex).y + rows.itemAt(model.activeIndex).height / 2 - height / 2 : 0)) }
    Behavior on contentY { enabled: view.placed; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
    Connections { target: view.model; function onActiveIndexChanged() { view.centre() } }
    Component.onCompleted: { centre(); placed = true }
    onHeightChanged: centre()

    Column {
        id: column
        width: view.width
        spacing: view.lineSpacing
        Item { width: 1; height: view.blankHeight }
        Repeater {
            id: rows
            model: view.model.lineTexts
            delegate: Text {
                required property string modelData
                required property int index
                width: column.width
                text: modelData
                wrapMode: Text.Wrap
                font.pixelSize: view.fontSize
                font.weight: Font.DemiBold
                color: index === view.model.activeIndex ? view.primaryColor : view.secondaryColor
                opacity: view.model.lineOpacities[index] ?? 1
                Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
                Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.InOutQuad } }
            }
        }
        Item { width: 1; height: view.blankHeight }
    }
}
