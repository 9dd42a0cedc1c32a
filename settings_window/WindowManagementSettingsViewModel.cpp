/*
 * Connects the window switcher and preview settings to QML: getters read PalvoPreferences, setters
 * write to it at once, and index properties translate between enum values and list positions.
 * Changes to the preferences, to the refused state of the shortcut and to the screen capture
 * permission all end in the same changed signal. The only state held here is which recorder is
 * active: the shortcut's or one action key's, never both.
 */
#include "settings_window/WindowManagementSettingsViewModel.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/model/KeyboardShortcut.h"
#include "settings_window/ShortcutRecording.h"
#include "window_previews/WindowSwitcherService.h"

#include <QPointer>

namespace palvo {

namespace {

// The positions in these two arrays are the indexes QML sees, so their order must match
// previewModeTitles and layoutTitles, and their lengths the literal bounds 2 and 3 used below.
constexpr WindowSwitcherLayout layouts[] = { WindowSwitcherLayout::auto_, WindowSwitcherLayout::thumbnails, WindowSwitcherLayout::list };
constexpr WindowSwitcherPreviewMode modes[] = { WindowSwitcherPreviewMode::inPlace, WindowSwitcherPreviewMode::instantFocus };

int layoutIndex(WindowSwitcherLayout layout)
{
    for (int i = 0; i < 3; ++i)
        if (layouts[i] == layout)
            return i;
    // A value outside the table shows as the first entry, auto_.
    return 0;
}

QString keyLabel(std::uint16_t keyCode) { return KeyboardShortcut::displayKeyName(keyCode); }

} // namespace

WindowManagementSettingsViewModel::WindowManagementSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    // The first function reads each preference with get() so that the bridge tracks it; the
    // getters below use peek() instead. A preference left out of this list would change without
    // the pane hearing of it.
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences& p = PalvoPreferences::shared();
            p.enablesWindowSwitcher.get();
            p.windowSwitcherShortcut.get();
            p.includesMinimizedWindows.get();
            p.showsWindowSwitcherFocusPreview.get();
            p.windowSwitcherPreviewMode.get();
            p.windowSwitcherLayout.get();
            p.switcherMinimizeKeyCode.get();
            p.switcherCloseKeyCode.get();
            p.switcherZoomKeyCode.get();
            p.windowPreviewHoverDelay.get();
            p.windowPreviewLayout.get();
        },
        [this] { emit changed(); });
    // Delivery goes through the main loop and can arrive once the model is gone, hence the guarded
    // pointer. dropFirst skips the first value delivered, so only later ones raise changed.
    QPointer<WindowManagementSettingsViewModel> self(this);
    WindowSwitcherService::shared().isShortcutRefused().publisher().dropFirst().receiveOnMain().sink([self](const bool&) {
        if (self)
            emit self->changed();
    }).storeIn(permissionObservation_);
    PermissionsService::shared().screenCapture().publisher().dropFirst().receiveOnMain().sink([self](const PermissionStatus&) {
        if (self)
            emit self->changed();
    }).storeIn(permissionObservation_);
}

WindowManagementSettingsViewModel::~WindowManagementSettingsViewModel() = default;

bool WindowManagementSettingsViewModel::enablesWindowSwitcher() const { return PalvoPreferences::shared().enablesWindowSwitcher.peek(); }
void WindowManagementSettingsViewModel::setEnablesWindowSwitcher(bool enabled) { PalvoPreferences::shared().enablesWindowSwitcher.set(enabled); }
int WindowManagementSettingsViewModel::shortcutKeyCode() const { return PalvoPreferences::shared().windowSwitcherShortcut.peek().keyCode; }
// Passed as a double because QML numbers are doubles, which hold integers exactly up to 2^53;
// storeShortcut converts back to 64 bits.
double WindowManagementSettingsViewModel::shortcutModifierFlags() const
{
    return static_cast<double>(PalvoPreferences::shared().windowSwitcherShortcut.peek().modifierFlagsRawValue);
}
// Only reports the option-Tab default. The stored shortcut stays as it is until storeShortcut is
// called.
int WindowManagementSettingsViewModel::resetKeyCode() const { return KeyboardShortcut::optionTab().keyCode; }
double WindowManagementSettingsViewModel::resetModifierFlags() const { return static_cast<double>(KeyboardShortcut::optionTab().modifierFlagsRawValue); }
bool WindowManagementSettingsViewModel::includesMinimizedWindows() const { return PalvoPreferences::shared().includesMinimizedWindows.peek(); }
void WindowManagementSettingsViewModel::setIncludesMinimizedWindows(bool includes) { PalvoPreferences::shared().includesMinimizedWindows.set(includes); }
bool WindowManagementSettingsViewModel::showsFocusPreview() const { return PalvoPreferences::shared().showsWindowSwitcherFocusPreview.peek(); }
void WindowManagementSettingsViewModel::setShowsFocusPreview(bool shows) { PalvoPreferences::shared().showsWindowSwitcherFocusPreview.set(shows); }

int WindowManagementSettingsViewModel::previewModeIndex() const
{
    // Mirrors the order of modes by hand: instantFocus is 1 and anything else is 0.
    return PalvoPreferences::shared().windowSwitcherPreviewMode.peek() == WindowSwitcherPreviewMode::instantFocus ? 1 : 0;
}

void WindowManagementSettingsViewModel::setPreviewModeIndex(int index)
{
    // An index outside the table, such as -1 for no selection, leaves the setting unchanged.
    if (index >= 0 && index < 2)
        PalvoPreferences::shared().windowSwitcherPreviewMode.set(modes[index]);
}

QString WindowManagementSettingsViewModel::previewModeDetail() const { return detail(PalvoPreferences::shared().windowSwitcherPreviewMode.peek()); }
int WindowManagementSettingsViewModel::switcherLayoutIndex() const { return layoutIndex(PalvoPreferences::shared().windowSwitcherLayout.peek()); }

void WindowManagementSettingsViewModel::setSwitcherLayoutIndex(int index)
{
    if (index >= 0 && index < 3)
        PalvoPreferences::shared().windowSwitcherLayout.set(layouts[index]);
}

QString WindowManagementSettingsViewModel::switcherLayoutDetail() const { return detail(PalvoPreferences::shared().windowSwitcherLayout.peek()); }

// Same order as modes, since the pane sends back the position of the chosen title.
QStringList WindowManagementSettingsViewModel::previewModeTitles() const
{
    return { title(WindowSwitcherPreviewMode::inPlace), title(WindowSwitcherPreviewMode::instantFocus) };
}

QStringList WindowManagementSettingsViewModel::layoutTitles() const
{
    return { title(WindowSwitcherLayout::auto_), title(WindowSwitcherLayout::thumbnails), title(WindowSwitcherLayout::list) };
}

QString WindowManagementSettingsViewModel::minimizeKeyLabel() const
{
    // The label depends on the recorder as well as on the preference, which is why starting and
    // stopping a recording must raise changed and not only recordingChanged.
    return isRecordingMinimizeKey() ? localized("Type Key") : keyLabel(PalvoPreferences::shared().switcherMinimizeKeyCode.peek());
}

QString WindowManagementSettingsViewModel::closeKeyLabel() const
{
    return isRecordingCloseKey() ? localized("Type Key") : keyLabel(PalvoPreferences::shared().switcherCloseKeyCode.peek());
}

QString WindowManagementSettingsViewModel::zoomKeyLabel() const
{
    return isRecordingZoomKey() ? localized("Type Key") : keyLabel(PalvoPreferences::shared().switcherZoomKeyCode.peek());
}

void WindowManagementSettingsViewModel::setRecordingShortcut(bool recording)
{
    // Returning early when nothing changes avoids needless signals and keeps a repeated false from
    // disturbing an action key that is being recorded.
    if (recordingShortcut_ == recording)
        return;
    recordingShortcut_ = recording;
    // Starting the shortcut recorder ends any action key recording; startRecordingKey does the
    // reverse.
    if (recording)
        recordingKey_ = -1;
    // Both signals are needed: the recording flags notify through recordingChanged, the key labels
    // through changed. They come after both fields are set, so listeners never see two recorders
    // active.
    emit recordingChanged();
    emit changed();
}

double WindowManagementSettingsViewModel::previewHoverDelay() const { return PalvoPreferences::shared().windowPreviewHoverDelay.peek(); }
void WindowManagementSettingsViewModel::setPreviewHoverDelay(double seconds) { PalvoPreferences::shared().windowPreviewHoverDelay.set(seconds); }

QString WindowManagementSettingsViewModel::previewHoverDelayText() const
{
    // Shows one decimal at all times: a delay of 1 reads "1.0 s". Only the text is rounded, not
    // the stored value.
    return localized("%1 s").arg(QString::number(previewHoverDelay(), 'f', 1));
}

// Uses the same layouts table as the switcher, so layoutTitles fits both pickers.
int WindowManagementSettingsViewModel::previewLayoutIndex() const { return layoutIndex(PalvoPreferences::shared().windowPreviewLayout.peek()); }

void WindowManagementSettingsViewModel::setPreviewLayoutIndex(int index)
{
    if (index >= 0 && index < 3)
        PalvoPreferences::shared().windowPreviewLayout.set(layouts[index]);
}

QString WindowManagementSettingsViewModel::previewLayoutDetail() const { return detail(PalvoPreferences::shared().windowPreviewLayout.peek()); }
bool WindowManagementSettingsViewModel::shortcutRefused() const { return WindowSwitcherService::shared().isShortcutRefused().get(); }

QString WindowManagementSettingsViewModel::shortcutRefusedText() const
{
    // Empty while the shortcut is accepted; otherwise the text names the shortcut stored now, so
    // it follows a newly recorded one.
    if (!shortcutRefused())
        return {};
    return localized("The desktop keeps %1 for itself, so it doesn't open the switcher. Record another shortcut.")
        .arg(PalvoPreferences::shared().windowSwitcherShortcut.peek().displayText());
}

bool WindowManagementSettingsViewModel::screenRecordingGranted() const { return PermissionsService::shared().isScreenCaptureGranted(); }

QString WindowManagementSettingsViewModel::screenRecordingText() const
{
    return screenRecordingGranted() ? localized("Screen recording is allowed: previews show window pictures.")
                                    : localized("Screen recording is not allowed: previews and the switcher list windows by title.");
}

void WindowManagementSettingsViewModel::storeShortcut(int keyCode, double modifierFlags)
{
    // The range check protects the casts: 0x10000 would wrap to key code 0 in 16 bits, and a
    // negative double has no defined unsigned value. Zero modifiers are accepted.
    if (keyCode < 0 || keyCode > 0xFFFF || modifierFlags < 0)
        return;
    PalvoPreferences::shared().windowSwitcherShortcut.set(KeyboardShortcut { static_cast<std::uint16_t>(keyCode), static_cast<std::uint64_t>(modifierFlags) });
}

void WindowManagementSettingsViewModel::startRecordingKey(int which)
{
    // Repeating the key already being recorded does nothing, while another valid one takes over
    // directly: going from 0 to 2 needs no stop in between.
    if (which < 0 || which > 2 || recordingKey_ == which)
        return;
    recordingKey_ = which;
    recordingShortcut_ = false;
    emit recordingChanged();
    emit changed();
}

void WindowManagementSettingsViewModel::stopRecordingKey()
{
    // Without an active recording this is silent, so it can be called at any time.
    if (recordingKey_ < 0)
        return;
    recordingKey_ = -1;
    emit recordingChanged();
    emit changed();
}

bool WindowManagementSettingsViewModel::handleRecordedKey(int qtKey)
{
    // False tells the caller that the press was not used here.
    if (recordingKey_ < 0)
        return false;
    // Tested before the letter and digit check, which would reject Escape and leave the recording
    // running.
    if (qtKey == Qt::Key_Escape) {
        stopRecordingKey();
        return true;
    }
    const auto code = systemKeyCode(qtKey);
    // Only keys typed alone are action keys: letters and digits.
    const bool typeable = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9);
    // A rejected key, such as F1 or one without a system code, leaves the recording active so the
    // user can try another.
    if (!code || !typeable)
        return false;
    PalvoPreferences& p = PalvoPreferences::shared();
    // With recordingKey_ at 1, pressing A stores the system code of A as the close key, not the Qt
    // value that was passed in.
    switch (recordingKey_) {
    case 0: p.switcherMinimizeKeyCode.set(*code); break;
    case 1: p.switcherCloseKeyCode.set(*code); break;
    case 2: p.switcherZoomKeyCode.set(*code); break;
    default: break;
    }
    // Must follow the switch, because it resets recordingKey_ to -1 and the switch needs the old
    // value to pick the preference.
    stopRecordingKey();
    return true;
}

} // namespace palvo
