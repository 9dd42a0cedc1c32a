pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow
import Palvo.Symbols

// The triggers of one profile and "Add Trigger…".
ColumnLayout {
    id: section
    required property string profileID
    spacing: 6

    SystemPalette { id: systemPalette }

    ProfileTriggersModel {
        id: triggers
        profileID: section.profileID
    }

    Label {
        visible: triggers.isEmpty
        text: triggers.emptyText
        font.pixelSize: 11
        opacity: 0.65
    }

    Repeater {
        model: triggers
        delegate: RowLayout {
            id: trigger
            required property string triggerID
            required property string kind
            required property string startText
            required property string endText
            required property var weekdays
            required property string appName
            objectName: "trigger:" + trigger.triggerID
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 8

            SymbolImage {
                objectName: "triggerSymbol"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                symbol: trigger.kind === "timeOfDay" ? "clock" : (trigger.kind === "space" ? "square.grid.2x2" : "app")
                color: systemPalette.text
                opacity: 0.65
            }
            ColumnLayout {
                visible: trigger.kind === "timeOfDay"
                spacing: 6
                RowLayout {
                    spacing: 8
                    TextField {
                        objectName: "from"
                        Layout.preferredWidth: 64
                        text: trigger.startText
                        inputMask: "99:99"
                        onEditingFinished: triggers.setStartText(trigger.triggerID, text)
                    }
                    Label { text: qsTr("to"); font.pixelSize: 11; opacity: 0.65 }
                    TextField {
                        objectName: "to"
                        Layout.preferredWidth: 64
                        text: trigger.endText
                        inputMask: "99:99"
                        onEditingFinished: triggers.setEndText(trigger.triggerID, text)
                    }
                }
                RowLayout {
                    spacing: 4
                    Repeater {
                        model: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
                        delegate: Button {
                            id: day
                            required property string modelData
                            required property int index
                            objectName: "weekday:" + (day.index + 1)
                            flat: true
                            checkable: true
                            checked: trigger.weekdays[day.index] === true
                            text: day.modelData
                            font.pixelSize: 10
                            implicitWidth: 34
                            onClicked: triggers.toggleWeekday(trigger.triggerID, day.index + 1)
                        }
                    }
                }
            }
            RowLayout {
                visible: trigger.kind !== "timeOfDay"
                spacing: 8
                Label {
                    text: trigger.kind === "space" ? triggers.spaceLead : qsTr("When")
                    font.pixelSize: 11
                    opacity: 0.65
                }
                Button {
                    objectName: "appMenu"
                    flat: true
                    text: trigger.appName
                    onClicked: appMenu.popup()
                    Menu {
                        id: appMenu
                        Instantiator {
                            model: appMenu.visible ? triggers.appEntries() : []
                            delegate: MenuItem {
                                required property var modelData
                                text: modelData.displayName
                                onTriggered: triggers.selectApp(trigger.triggerID, modelData.bundleIdentifier)
                            }
                            onObjectAdded: (index, object) => appMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => appMenu.removeItem(object)
                        }
                    }
                }
                Label {
                    visible: trigger.kind === "frontmostApp"
                    text: qsTr("is frontmost")
                    font.pixelSize: 11
                    opacity: 0.65
                }
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "removeTrigger"
                opacity: 0.65
                contentItem: SymbolImage {
                    implicitWidth: 16
                    implicitHeight: 16
                    symbol: "minus.circle"
                    color: systemPalette.text
                }
                onClicked: triggers.removeTrigger(trigger.triggerID)
            }
        }
    }

    Button {
        id: addButton
        objectName: "addTrigger"
        flat: true
        text: qsTr("Add Trigger…")
        font.pixelSize: 11
        contentItem: RowLayout {
            spacing: 4
            SymbolImage {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                symbol: "plus.circle"
                color: systemPalette.buttonText
            }
            Label {
                text: addButton.text
                font: addButton.font
            }
        }
        onClicked: addMenu.popup()
        Menu {
            id: addMenu
            MenuItem { text: qsTr("Time of Day"); onTriggered: triggers.addTimeOfDay() }
            MenuItem { text: qsTr("Frontmost App"); onTriggered: triggers.addFrontmostApp() }
            MenuItem { text: triggers.addSpaceTitle; onTriggered: triggers.addSpace() }
        }
    }
}
