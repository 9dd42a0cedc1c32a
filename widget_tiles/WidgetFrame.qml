import QtQuick

// The common frame of a widget: its background with the glass edge, the 1-point inner
// border (left out inside a smart stack) and the dimming while its expansion is shown.
Item {
    id: frame
    property real cornerRadius: 12
    property color backgroundColor: Qt.rgba(0.2, 0.2, 0.21, 1)
    property bool showsBorder: true
    property color borderColor: Qt.rgba(1, 1, 1, 0.12)
    property real contentOpacity: 1
    default property alias content: inner.data

    opacity: contentOpacity
    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Rectangle {
        objectName: "widgetBackground"
        anchors.fill: parent
        radius: frame.cornerRadius
        color: frame.backgroundColor
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }
    Rectangle {
        objectName: "widgetBorder"
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(0, frame.cornerRadius - 1)
        color: "transparent"
        visible: frame.showsBorder
        border.width: 1
        border.color: frame.borderColor
    }
    Item {
        id: inner
        anchors.fill: parent
        clip: true
    }
}
