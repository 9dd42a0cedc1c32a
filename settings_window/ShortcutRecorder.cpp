/*
 * Holds the shortcut a recorder control shows, its optional reset value and the recording state,
 * and turns a suitable key press into `shortcutChosen`. `recording_` and `active_` together
 * decide, in `updateMonitor`, whether the recorder is installed as an event filter on the
 * application. A press then runs from `eventFilter` through `handleKeyPress` to the rules in
 * `recorderKeyOutcome`. The pointer to the monitoring recorder and the monitor count are shared by
 * all recorders.
 */
#include "settings_window/ShortcutRecorder.h"

#include "settings_window/ShortcutRecording.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <cmath>

namespace palvo {

namespace {
// The one recorder whose monitor is installed.
QPointer<ShortcutRecorder> monitoringRecorder;
// Changed only in `updateMonitor`, in step with each recorder's `monitoring_`.
int monitorCount = 0;
} // namespace

ShortcutRecorder::ShortcutRecorder(QObject* parent)
    : QObject(parent)
{
    // The labels and the secondary button's state are computed from these three sources, so their
    // signal is chained here once and the setters need not emit it.
    connect(this, &ShortcutRecorder::shortcutChanged, this, &ShortcutRecorder::labelsChanged);
    connect(this, &ShortcutRecorder::resetShortcutChanged, this, &ShortcutRecorder::labelsChanged);
    connect(this, &ShortcutRecorder::recordingChanged, this, &ShortcutRecorder::labelsChanged);
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Set directly, not through `setActive`, so no `activeChanged` goes out during destruction;
    // `updateMonitor` then removes the filter and corrects the count.
    active_ = false;
    updateMonitor();
}

void ShortcutRecorder::setShortcut(KeyboardShortcut shortcut)
{
    if (shortcut == shortcut_)
        return;
    shortcut_ = shortcut;
    emit shortcutChanged();
}

void ShortcutRecorder::setKeyCode(int keyCode)
{
    // Clamped before narrowing: 70000 becomes 65535, where a bare cast would wrap it to 4464. The
    // modifier flags stay as they are.
    setShortcut({ static_cast<std::uint16_t>(std::clamp(keyCode, 0, 65535)), shortcut_.modifierFlagsRawValue });
}

namespace {
// Accepts positive numbers below 2^53, the range in which a double holds whole numbers exactly,
// and drops any fraction. NaN, infinity, negative and larger values give 0; casting a value the
// integer type cannot hold would be undefined.
std::uint64_t flagsFromNumber(double flags)
{
    return std::isfinite(flags) && flags > 0 && flags < 9007199254740992.0 ? static_cast<std::uint64_t>(flags) : 0;
}
} // namespace

void ShortcutRecorder::setModifierFlags(double flags)
{
    setShortcut({ shortcut_.keyCode, flagsFromNumber(flags) });
}

std::optional<KeyboardShortcut> ShortcutRecorder::resetShortcut() const
{
    return hasReset_ ? std::optional(reset_) : std::nullopt;
}

void ShortcutRecorder::setResetShortcut(std::optional<KeyboardShortcut> shortcut)
{
    const bool has = shortcut.has_value();
    const KeyboardShortcut value = shortcut.value_or(KeyboardShortcut::unset());
    if (has == hasReset_ && value == reset_)
        return;
    hasReset_ = has;
    reset_ = value;
    emit resetShortcutChanged();
}

void ShortcutRecorder::setHasResetShortcut(bool has)
{
    if (has == hasReset_)
        return;
    // Only the switch changes. `reset_` keeps its value, so QML may set this property and the
    // reset key and flags in any order.
    hasReset_ = has;
    emit resetShortcutChanged();
}

void ShortcutRecorder::setResetKeyCode(int keyCode)
{
    const auto code = static_cast<std::uint16_t>(std::clamp(keyCode, 0, 65535));
    if (code == reset_.keyCode)
        return;
    reset_.keyCode = code;
    emit resetShortcutChanged();
}

void ShortcutRecorder::setResetModifierFlags(double flags)
{
    const std::uint64_t value = flagsFromNumber(flags);
    if (value == reset_.modifierFlagsRawValue)
        return;
    reset_.modifierFlagsRawValue = value;
    emit resetShortcutChanged();
}

void ShortcutRecorder::setRecording(bool recording)
{
    if (recording == recording_)
        return;
    recording_ = recording;
    emit recordingChanged();
    // `updateMonitor` reads the fields, not the argument, so a slot that flips the state again
    // during the signal still leaves the monitor matching the final state.
    updateMonitor();
}

void ShortcutRecorder::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    emit activeChanged();
    updateMonitor();
}

QString ShortcutRecorder::primaryLabel() const { return recorderPrimaryLabel(shortcut_, recording_); }
QString ShortcutRecorder::secondaryLabel() const { return recorderSecondaryLabel(hasReset_); }
bool ShortcutRecorder::secondaryEnabled() const { return recorderSecondaryEnabled(shortcut_, resetShortcut(), recording_); }

void ShortcutRecorder::resetToDefault()
{
    // Without a reset value the unset shortcut is reported, which is how "Clear" works.
    const KeyboardShortcut value = resetShortcut().value_or(KeyboardShortcut::unset());
    emit shortcutChosen(value.keyCode, double(value.modifierFlagsRawValue));
    setRecording(false);
}

bool ShortcutRecorder::handleKeyPress(int qtKey, int qtModifiers)
{
    if (!monitoring_)
        return false;
    // A key without a system code, such as a modifier pressed alone, is left to the window and
    // recording goes on.
    const std::optional<std::uint16_t> code = systemKeyCode(qtKey);
    if (!code)
        return false;
    const RecorderKeyOutcome outcome = recorderKeyOutcome(*code, systemModifierFlags(Qt::KeyboardModifiers(qtModifiers)));
    switch (outcome.action) {
    case RecorderKeyOutcome::Action::cancel:
        setRecording(false);
        return true;
    case RecorderKeyOutcome::Action::record:
        // Sent while still recording, so a receiver that writes the value back at once has done so
        // before the label leaves "Type Shortcut".
        emit shortcutChosen(outcome.shortcut.keyCode, double(outcome.shortcut.modifierFlagsRawValue));
        setRecording(false);
        return true;
    case RecorderKeyOutcome::Action::passOn:
        return false;
    }
    return false;
}

int ShortcutRecorder::installedMonitorCount() { return monitorCount; }

void ShortcutRecorder::updateMonitor()
{
    const bool wanted = recording_ && active_;
    if (wanted == monitoring_)
        return;
    // Stopping the other recorder re-enters `updateMonitor` on that object, which removes its
    // filter and clears the shared pointer before this one installs itself: the count goes from 1
    // to 0 and back to 1.
    if (wanted) {
        // One recorder at a time: another one that records stops.
        if (monitoringRecorder && monitoringRecorder != this)
            monitoringRecorder->setRecording(false);
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
        monitoringRecorder = this;
        monitoring_ = true;
        ++monitorCount;
    } else {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        if (monitoringRecorder == this)
            monitoringRecorder = nullptr;
        monitoring_ = false;
        --monitorCount;
    }
}

// A filter on the application sees events for many objects, hence the tests for type and window.
// Returning true stops the press before the window receives it.
bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // Each key press reaches the window first; its later deliveries to items are the
    // same press.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return handleKeyPress(key->key(), int(key->modifiers()));
}

} // namespace palvo
