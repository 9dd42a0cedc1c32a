import QtQuick

// The application's mark: a rounded tile with the dock's three tiles on it.
Rectangle {
    id: icon
    property real size: 48

    implicitWidth: size
    implicitHeight: size
    radius: size * 0.22
    gradient: Gradient {
        GradientStop { position: 0; color: "#5b8df6" }
        GradientStop { position: 1; color: "#7a4fe0" }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: icon.size * 0.18
        spacing: icon.size * 0.06
        Repeater {
            model: 3
            Rectangle { width: icon.size * 0.18; height: width; radius: width * 0.25; color: "white"; opacity: 0.9 }
        }
    }
}
