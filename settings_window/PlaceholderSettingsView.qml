import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// A pane whose settings are edited elsewhere for now: its title and badge, and a word
// that nothing can be set here yet.
Item {
    id: pane
    property string paneID

    PlaceholderPaneModel {
        id: placeholder
        paneID: pane.paneID
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10
        PaneIconBadge {
            Layout.alignment: Qt.AlignHCenter
            symbol: placeholder.symbol
            fill: placeholder.fill
            symbolColor: placeholder.symbolColor
            scale: 2
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            text: placeholder.title
            font.pixelSize: 17
            font.bold: true
        }
        Label {
            objectName: "placeholderMessage"
            Layout.alignment: Qt.AlignHCenter
            text: placeholder.message
            opacity: 0.6
        }
    }
}
