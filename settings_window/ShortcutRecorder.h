#pragma once

#include "settings_store/model/KeyboardShortcut.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// The model of ShortcutRecorderControl.qml: shows a global shortcut and records a new
// one from the next key press. It neither stores nor registers shortcuts: each new
// value goes out through `shortcutChosen`, and the pane writes it into the settings.
//
// While it records and is on screen it watches every key press of the application
// (one recorder at a time: starting another ends this one's recording). Escape, with
// any modifiers, ends recording without a value; a key with control, option or command
// is taken; any other key passes on to the window and recording goes on.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int keyCode READ keyCode WRITE setKeyCode NOTIFY shortcutChanged)
    Q_PROPERTY(double modifierFlags READ modifierFlags WRITE setModifierFlags NOTIFY shortcutChanged)
    Q_PROPERTY(bool hasResetShortcut READ hasResetShortcut WRITE setHasResetShortcut NOTIFY resetShortcutChanged)
    Q_PROPERTY(int resetKeyCode READ resetKeyCode WRITE setResetKeyCode NOTIFY resetShortcutChanged)
    Q_PROPERTY(double resetModifierFlags READ resetModifierFlags WRITE setResetModifierFlags NOTIFY resetShortcutChanged)
    Q_PROPERTY(bool recording READ isRecording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY labelsChanged)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY labelsChanged)
    Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY labelsChanged)

public:
    explicit ShortcutRecorder(QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    KeyboardShortcut shortcut() const { return shortcut_; }
    void setShortcut(KeyboardShortcut shortcut);
    std::optional<KeyboardShortcut> resetShortcut() const;
    void setResetShortcut(std::optional<KeyboardShortcut> shortcut);

    int keyCode() const { return shortcut_.keyCode; }
    void setKeyCode(int keyCode);
    // Numbers in QML: the flags fit a double exactly.
    double modifierFlags() const { return double(shortcut_.modifierFlagsRawValue); }
    void setModifierFlags(double flags);
    bool hasResetShortcut() const { return hasReset_; }
    void setHasResetShortcut(bool has);
    int resetKeyCode() const { return reset_.keyCode; }
    void setResetKeyCode(int keyCode);
    double resetModifierFlags() const { return double(reset_.modifierFlagsRawValue); }
    void setResetModifierFlags(double flags);

    bool isRecording() const { return recording_; }
    void setRecording(bool recording);
    // On screen: the key monitor exists only while the control is shown and records.
    bool isActive() const { return active_; }
    void setActive(bool active);
    bool isMonitoring() const { return monitoring_; }

    QString primaryLabel() const;
    QString secondaryLabel() const;
    bool secondaryEnabled() const;

    // The primary button.
    Q_INVOKABLE void startRecording() { setRecording(true); }
    // The secondary button: reports the reset value (or no shortcut), ends recording.
    Q_INVOKABLE void resetToDefault();
    // A key press while monitoring; true when it was taken (recorded or Escape).
    Q_INVOKABLE bool handleKeyPress(int qtKey, int qtModifiers);

    // Key monitors installed across the application now (diagnostics and tests).
    static int installedMonitorCount();

signals:
    void shortcutChanged();
    void resetShortcutChanged();
    void recordingChanged();
    void activeChanged();
    void labelsChanged();
    void shortcutChosen(int keyCode, double modifierFlags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMonitor();

    KeyboardShortcut shortcut_;
    KeyboardShortcut reset_;
    bool hasReset_ = false;
    bool recording_ = false;
    bool active_ = true;
    bool monitoring_ = false;
};

} // namespace palvo
