pragma ComponentBehavior: Bound
import QtQuick
import Palvo.Tiles

// A small round button with an ellipsis that opens its owner's menu on a plain click.
Item {
    id: button

    required property MoreActionsButtonModel model

    width: 26
    height: 26
    Accessible.role: Accessible.Button
    Accessible.name: button.model.help

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.16)
        border.color: Qt.rgba(1, 1, 1, 0.25)
        border.width: 0.5
    }

    Text {
        anchors.centerIn: parent
        text: "\u22EF"
        color: "white"
        font.pixelSize: 12
        font.weight: Font.DemiBold
        style: Text.Raised
        styleColor: Qt.rgba(0, 0, 0, 0.4)
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: button.model.click(button.mapToGlobal(0, 0), Qt.size(button.width, button.height), button.Window.window !== null)
    }
}
