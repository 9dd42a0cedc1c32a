import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Palvo.SettingsWindow

// Shows a global shortcut and records a new one. The embedding pane gives the current
// value (and the value "Reset" restores, if any) and stores what `shortcutChosen` reports.
RowLayout {
    id: control
    property alias keyCode: recorder.keyCode
    property alias modifierFlags: recorder.modifierFlags
    property alias hasResetShortcut: recorder.hasResetShortcut
    property alias resetKeyCode: recorder.resetKeyCode
    property alias resetModifierFlags: recorder.resetModifierFlags
    property alias recording: recorder.recording
    // The desktop refused the shortcut shown: it is drawn struck through.
    property bool refused: false
    signal shortcutChosen(int keyCode, double modifierFlags)

    spacing: 8

    ShortcutRecorder {
        id: recorder
        active: control.visible
        onShortcutChosen: (keyCode, modifierFlags) => control.shortcutChosen(keyCode, modifierFlags)
    }

    Button {
        objectName: "recordButton"
        text: recorder.primaryLabel
        highlighted: true
        font.strikeout: control.refused && !recorder.recording
        onClicked: recorder.startRecording()
    }
    Button {
        objectName: "resetShortcutButton"
        text: recorder.secondaryLabel
        enabled: recorder.secondaryEnabled
        onClicked: recorder.resetToDefault()
    }
}
