#pragma once

#include "foundation/Cancellable.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of WindowManagementSettingsView.qml: the window switcher (its switch, its
// shortcut with "Reset" back to option-Tab, the minimized windows, the focus preview, the
// preview mode and the layout, and whether the desktop refused that shortcut), the three action keys and their recorders, and the tiles'
// window previews (hover delay and layout), with the screen-recording permission they
// depend on. Each change writes its setting at once. Main thread only.
class WindowManagementSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enablesWindowSwitcher READ enablesWindowSwitcher WRITE setEnablesWindowSwitcher NOTIFY changed)
    Q_PROPERTY(int shortcutKeyCode READ shortcutKeyCode NOTIFY changed)
    Q_PROPERTY(double shortcutModifierFlags READ shortcutModifierFlags NOTIFY changed)
    Q_PROPERTY(int resetKeyCode READ resetKeyCode CONSTANT)
    Q_PROPERTY(double resetModifierFlags READ resetModifierFlags CONSTANT)
    Q_PROPERTY(bool includesMinimizedWindows READ includesMinimizedWindows WRITE setIncludesMinimizedWindows NOTIFY changed)
    Q_PROPERTY(bool showsFocusPreview READ showsFocusPreview WRITE setShowsFocusPreview NOTIFY changed)
    Q_PROPERTY(int previewModeIndex READ previewModeIndex WRITE setPreviewModeIndex NOTIFY changed)
    Q_PROPERTY(QString previewModeDetail READ previewModeDetail NOTIFY changed)
    Q_PROPERTY(int switcherLayoutIndex READ switcherLayoutIndex WRITE setSwitcherLayoutIndex NOTIFY changed)
    Q_PROPERTY(QString switcherLayoutDetail READ switcherLayoutDetail NOTIFY changed)
    Q_PROPERTY(QStringList previewModeTitles READ previewModeTitles CONSTANT)
    Q_PROPERTY(QStringList layoutTitles READ layoutTitles CONSTANT)
    Q_PROPERTY(QString minimizeKeyLabel READ minimizeKeyLabel NOTIFY changed)
    Q_PROPERTY(QString closeKeyLabel READ closeKeyLabel NOTIFY changed)
    Q_PROPERTY(QString zoomKeyLabel READ zoomKeyLabel NOTIFY changed)
    Q_PROPERTY(bool isRecordingShortcut READ isRecordingShortcut WRITE setRecordingShortcut NOTIFY recordingChanged)
    Q_PROPERTY(bool isRecordingMinimizeKey READ isRecordingMinimizeKey NOTIFY recordingChanged)
    Q_PROPERTY(bool isRecordingCloseKey READ isRecordingCloseKey NOTIFY recordingChanged)
    Q_PROPERTY(bool isRecordingZoomKey READ isRecordingZoomKey NOTIFY recordingChanged)
    Q_PROPERTY(double previewHoverDelay READ previewHoverDelay WRITE setPreviewHoverDelay NOTIFY changed)
    Q_PROPERTY(QString previewHoverDelayText READ previewHoverDelayText NOTIFY changed)
    Q_PROPERTY(int previewLayoutIndex READ previewLayoutIndex WRITE setPreviewLayoutIndex NOTIFY changed)
    Q_PROPERTY(QString previewLayoutDetail READ previewLayoutDetail NOTIFY changed)
    Q_PROPERTY(bool shortcutRefused READ shortcutRefused NOTIFY changed)
    Q_PROPERTY(QString shortcutRefusedText READ shortcutRefusedText NOTIFY changed)
    Q_PROPERTY(bool screenRecordingGranted READ screenRecordingGranted NOTIFY changed)
    Q_PROPERTY(QString screenRecordingText READ screenRecordingText NOTIFY changed)

public:
    enum class ActionKey { minimize, close, zoom };
    Q_ENUM(ActionKey)

    explicit WindowManagementSettingsViewModel(QObject* parent = nullptr);
    ~WindowManagementSettingsViewModel() override;

    bool enablesWindowSwitcher() const;
    void setEnablesWindowSwitcher(bool enabled);
    int shortcutKeyCode() const;
    double shortcutModifierFlags() const;
    int resetKeyCode() const;
    double resetModifierFlags() const;
    bool includesMinimizedWindows() const;
    void setIncludesMinimizedWindows(bool includes);
    bool showsFocusPreview() const;
    void setShowsFocusPreview(bool shows);
    int previewModeIndex() const;
    void setPreviewModeIndex(int index);
    QString previewModeDetail() const;
    int switcherLayoutIndex() const;
    void setSwitcherLayoutIndex(int index);
    QString switcherLayoutDetail() const;
    QStringList previewModeTitles() const;
    QStringList layoutTitles() const;
    QString minimizeKeyLabel() const;
    QString closeKeyLabel() const;
    QString zoomKeyLabel() const;
    bool isRecordingShortcut() const { return recordingShortcut_; }
    void setRecordingShortcut(bool recording);
    bool isRecordingMinimizeKey() const { return recordingKey_ == 0; }
    bool isRecordingCloseKey() const { return recordingKey_ == 1; }
    bool isRecordingZoomKey() const { return recordingKey_ == 2; }
    double previewHoverDelay() const;
    void setPreviewHoverDelay(double seconds);
    QString previewHoverDelayText() const;
    int previewLayoutIndex() const;
    void setPreviewLayoutIndex(int index);
    QString previewLayoutDetail() const;
    // The desktop refused the switcher's shortcut: the pane says so, and that the
    // desktop keeps those keys, so the user records another.
    bool shortcutRefused() const;
    QString shortcutRefusedText() const;
    bool screenRecordingGranted() const;
    QString screenRecordingText() const;

    // The recorder's report: stores the new switcher shortcut.
    Q_INVOKABLE void storeShortcut(int keyCode, double modifierFlags);
    // Starts recording one action key (0 minimize, 1 close, 2 zoom); only one records
    // at a time.
    Q_INVOKABLE void startRecordingKey(int which);
    Q_INVOKABLE void stopRecordingKey();
    // A key pressed while an action key records: Escape stops without a change; a
    // letter or digit is stored for that action. True when the press was taken.
    Q_INVOKABLE bool handleRecordedKey(int qtKey);

signals:
    void changed();
    void recordingChanged();

private:
    bool recordingShortcut_ = false;
    int recordingKey_ = -1;
    Cancellable observation_;
    CancellableSet permissionObservation_;
};

} // namespace palvo
