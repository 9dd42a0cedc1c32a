pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The sidebar: each section's header above its panes; a click selects the pane.
ScrollView {
    id: sidebar
    required property SettingsRootViewModel model

    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        width: sidebar.availableWidth
        spacing: 0

        Repeater {
            model: sidebar.model.sections
            delegate: ColumnLayout {
                id: section
                required property var modelData
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                spacing: 0

                Label {
                    Layout.leftMargin: 14
                    Layout.topMargin: 8
                    Layout.bottomMargin: 2
                    visible: section.modelData.title !== ""
                    text: section.modelData.title
                    font.pixelSize: 11
                    font.bold: true
                    opacity: 0.6
                }

                Repeater {
                    model: section.modelData.panes
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "sidebar:" + row.modelData.id
                        Layout.fillWidth: true
                        Layout.leftMargin: 6
                        Layout.rightMargin: 6
                        implicitHeight: 30
                        highlighted: sidebar.model.selectedPane === row.modelData.id
                        onClicked: sidebar.model.select(row.modelData.id)
                        contentItem: RowLayout {
                            spacing: 8
                            PaneIconBadge {
                                symbol: row.modelData.symbol
                                fill: row.modelData.fill
                                symbolColor: row.modelData.symbolColor
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
