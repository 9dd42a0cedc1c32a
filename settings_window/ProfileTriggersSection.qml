pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// The triggers of one profile and "Add Trigger…".
ColumnLayout {
    id: section
    required property string profileID
    spacing: 6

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

            Label {
                Layout.preferredWidth: 16
                text: trigger.kind === "timeOfDay" ? "◷" : (trigger.kind === "space" ? "▦" : "▢")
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
                    text: trigger.kind === "space" ? qsTr("When on space with") : qsTr("When")
                    font.pixelSize: 11
                    opacity: 0.65
                }
                Button {
                    objectName: "appMenu"
                    flat: true
                    text: trigger.appName + " ▾"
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
                text: "⊖"
                opacity: 0.65
                onClicked: triggers.removeTrigger(trigger.triggerID)
            }
        }
    }

    Button {
        objectName: "addTrigger"
        flat: true
        text: "⊕ " + qsTr("Add Trigger…")
        font.pixelSize: 11
        onClicked: addMenu.popup()
        Menu {
            id: addMenu
            MenuItem { text: qsTr("Time of Day"); onTriggered: triggers.addTimeOfDay() }
            MenuItem { text: qsTr("Frontmost App"); onTriggered: triggers.addFrontmostApp() }
            MenuItem { text: qsTr("Space with App…"); onTriggered: triggers.addSpace() }
        }
    }
}
