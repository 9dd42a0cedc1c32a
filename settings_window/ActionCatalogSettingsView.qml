pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The loaded action catalog: what actions are, its packages and menus, a reload, and
// what the catalog reported while loading.
ScrollView {
    id: pane
    property string paneID

    clip: true
    contentWidth: availableWidth

    ActionCatalogSettingsViewModel {
        id: catalog
    }

    component SectionTitle: Label {
        Layout.leftMargin: 24
        Layout.topMargin: 12
        font.bold: true
        opacity: 0.7
    }
    component Card: Frame {
        default property alias content: column.data
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
        }
    }
    component Secondary: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        opacity: 0.65
    }

    ColumnLayout {
        width: pane.availableWidth
        spacing: 6

        SectionTitle { text: qsTr("About Actions") }
        Card {
            Repeater {
                model: catalog.aboutTexts
                delegate: Secondary {
                    required property string modelData
                    text: modelData
                }
            }
        }

        SectionTitle { text: qsTr("Catalog Packages") }
        Card {
            Secondary {
                objectName: "noPackages"
                visible: catalog.packages.length === 0
                text: qsTr("No catalog packages loaded.")
            }
            Repeater {
                model: catalog.packages
                delegate: ColumnLayout {
                    id: pkg
                    required property var modelData
                    objectName: "package:" + pkg.modelData.id
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 6
                    RowLayout {
                        Label {
                            text: pkg.modelData.title
                            font.bold: true
                        }
                        Item { Layout.fillWidth: true }
                        Label {
                            text: pkg.modelData.version
                            opacity: 0.65
                        }
                    }
                    Secondary { text: pkg.modelData.byline }
                    Secondary {
                        visible: pkg.modelData.description !== ""
                        text: pkg.modelData.description
                    }
                }
            }
        }

        SectionTitle { text: qsTr("Menus") }
        Card {
            Repeater {
                model: catalog.menus
                delegate: ColumnLayout {
                    id: menu
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: menu.modelData.title
                        font.bold: true
                    }
                    Repeater {
                        model: menu.modelData.lines
                        delegate: Label {
                            required property string modelData
                            text: modelData
                            font.family: "monospace"
                            opacity: 0.65
                        }
                    }
                }
            }
        }

        SectionTitle { text: qsTr("Scripted Actions") }
        Card {
            Secondary {
                text: qsTr("Palvo loads action definitions from bundled JSON. Future curated packages can add actions and append menu items at approved insertion points without replacing Palvo's core menus.")
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: qsTr("Catalog Refresh")
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "reload"
                    text: qsTr("Reload Catalog")
                    onClicked: catalog.reloadCatalog()
                }
            }
        }

        SectionTitle {
            visible: catalog.diagnostics.length > 0
            text: qsTr("Diagnostics")
        }
        Card {
            visible: catalog.diagnostics.length > 0
            Repeater {
                model: catalog.diagnostics
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.Wrap
                    font.family: "monospace"
                    opacity: 0.65
                }
            }
        }
        Item { Layout.preferredHeight: 16 }
    }
}
