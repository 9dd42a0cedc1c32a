/*
 * Tests shortcut recording from pure functions up to the QML control. A key press is turned from
 * Qt's key and modifiers into a system key code and flag bits, then judged: record it, cancel, or
 * pass it on. A recorded press ends recording and is reported through shortcutChosen as two
 * numbers; the owner hands the value back with setShortcut. Recorders share a static monitor
 * count, and starting one ends the recording of another.
 */
#include "settings_window/ShortcutRecorder.h"
#include "settings_window/ShortcutRecording.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The flags are single bits and combine by OR. Control 0x40000, option 0x80000 and the pair shift
// and command 0x120000 add up to 0x1E0000, the value used below for all four.
constexpr std::uint64_t shift = KeyboardShortcut::shiftFlag;
constexpr std::uint64_t control = KeyboardShortcut::controlFlag;
constexpr std::uint64_t option = KeyboardShortcut::optionFlag;
constexpr std::uint64_t command = KeyboardShortcut::commandFlag;
// Spelled out here to stand for modifier bits that must never end up in a recorded shortcut.
constexpr std::uint64_t capsLock = 0x10000;
constexpr std::uint64_t function = 0x800000;

TEST(ShortcutRecording, QtKeysMapToTheSystemsKeyCodes)
{
    struct Case {
        int key;
        // Optional because 0 is a real key code, that of the A key, and so cannot mean that a key
        // has no code.
        std::optional<std::uint16_t> code;
    };
    // Qt reports the shifted character as the key, so such pairs must share a code: Exclam and 1
    // give 18, Question and Slash 44, Backtab and Tab 48. Modifier keys on their own have no code,
    // since they cannot be the main key of a shortcut.
    const Case cases[] = {
        { Qt::Key_A, 0 }, { Qt::Key_K, 40 }, { Qt::Key_Z, 6 }, { Qt::Key_1, 18 }, { Qt::Key_Exclam, 18 },
        { Qt::Key_0, 29 }, { Qt::Key_Question, 44 }, { Qt::Key_Slash, 44 }, { Qt::Key_Space, 49 }, { Qt::Key_Tab, 48 },
        { Qt::Key_Backtab, 48 }, { Qt::Key_Return, 36 }, { Qt::Key_Backspace, 51 }, { Qt::Key_Escape, 53 },
        { Qt::Key_Left, 123 }, { Qt::Key_Up, 126 }, { Qt::Key_F1, 122 }, { Qt::Key_QuoteLeft, 50 },
        { Qt::Key_Shift, std::nullopt }, { Qt::Key_Control, std::nullopt }, { Qt::Key_VolumeUp, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemKeyCode(c.key), c.code) << std::hex << c.key;

    EXPECT_EQ(systemModifierFlags(Qt::NoModifier), 0u);
    // Qt's Meta stands for command and Alt for option. The keypad modifier in the next check adds
    // no bit.
    EXPECT_EQ(systemModifierFlags(Qt::ShiftModifier | Qt::MetaModifier), shift | command);
    EXPECT_EQ(systemModifierFlags(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), control | option);
}

// Escape cancels whatever is held with it. Other keys are recorded only if control, option or
// command is down, and shift counts only alongside one of these.
TEST(ShortcutRecording, AKeyIsTakenOnlyWithControlOptionOrCommand)
{
    using A = RecorderKeyOutcome::Action;
    struct Case {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t flags;
        A action;
        KeyboardShortcut recorded;
    };
    // Example: option with caps lock is 0x80000 | 0x10000 = 0x90000, and it is recorded as
    // 0x80000. Return and Tab get no special treatment: with control Return is recorded, and Tab
    // alone passes on so it can still move the focus.
    const Case cases[] = {
        { "a letter alone passes on", 40, 0, A::passOn, {} },
        { "shift alone passes on", 40, shift, A::passOn, {} },
        { "caps lock alone passes on", 40, capsLock, A::passOn, {} },
        { "command-shift-K", 40, command | shift, A::record, { 40, 0x120000 } },
        { "caps lock is dropped from option-space", 49, option | capsLock, A::record, { 49, option } },
        { "the function key is dropped", 122, control | function, A::record, { 122, control } },
        { "escape cancels", 53, 0, A::cancel, {} },
        { "escape with command still cancels", 53, command, A::cancel, {} },
        { "return with control is recorded", 36, control, A::record, { 36, control } },
        { "tab alone passes on", 48, 0, A::passOn, {} },
    };
    for (const Case& c : cases) {
        const RecorderKeyOutcome outcome = recorderKeyOutcome(c.keyCode, c.flags);
        EXPECT_EQ(outcome.action, c.action) << c.name;
        // The shortcut has a meaning only for the record action, so it is not compared for the
        // others.
        if (c.action == A::record) {
            EXPECT_EQ(outcome.shortcut, c.recorded) << c.name;
        }
    }
}

TEST(ShortcutRecording, Labels)
{
    struct Case {
        KeyboardShortcut shortcut;
        bool recording;
        const char* label;
    };
    // Symbols come in the fixed order control, option, shift, command, and a code without a name
    // is shown by number. Whether a shortcut is set depends on its flags, not its code: K with
    // shift only, or with bits outside the four, reads as not set. While recording, the prompt
    // replaces the label whatever the value.
    const Case cases[] = {
        { { 40, command | shift }, false, "⇧⌘K" },
        { { 1, 0x1E0000 }, false, "⌃⌥⇧⌘S" },
        { { 48, option }, false, "⌥Tab" },
        { { 10, control }, false, "⌃Key 10" },
        { { 49, command | capsLock }, false, "⌘Space" },
        { { 0, 0 }, false, "Not Set" },
        { { 40, shift }, false, "Not Set" },
        { { 40, capsLock | 0x1 }, false, "Not Set" },
        { { 40, command }, true, "Type Shortcut" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(recorderPrimaryLabel(c.shortcut, c.recording), QString::fromUtf8(c.label)) << c.label;

    // The argument says whether there is a reset value: with one the button restores it, without
    // one it clears.
    EXPECT_EQ(recorderSecondaryLabel(true), QStringLiteral("Reset"));
    EXPECT_EQ(recorderSecondaryLabel(false), QStringLiteral("Clear"));

    // Arguments are the current value, the reset value and whether recording is on. During
    // recording the button is off when pressing it would report the current value again; a missing
    // reset value counts as the empty shortcut.
    const KeyboardShortcut optionTab = KeyboardShortcut::optionTab();
    EXPECT_TRUE(recorderSecondaryEnabled(optionTab, optionTab, false)) << "idle: always enabled";
    EXPECT_FALSE(recorderSecondaryEnabled(optionTab, optionTab, true)) << "recording the value it would report";
    EXPECT_TRUE(recorderSecondaryEnabled({ 40, command }, optionTab, true));
    EXPECT_FALSE(recorderSecondaryEnabled({}, std::nullopt, true)) << "clearing what is already clear";
}

// The recorder is never given this window, so a press sent to it is noticed only because the
// recorder watches the whole application.
class ShortcutRecorderTest : public ::testing::Test {
protected:
    // sendEvent delivers before it returns, so the tests can check the result without running an
    // event loop.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    }
    QWindow window;
};

TEST_F(ShortcutRecorderTest, RecordsTheNextShortcutAndLetsOtherKeysThrough)
{
    ShortcutRecorder recorder;
    QSignalSpy chosen(&recorder, &ShortcutRecorder::shortcutChosen);
    recorder.startRecording();
    EXPECT_EQ(recorder.primaryLabel(), QStringLiteral("Type Shortcut"));
    EXPECT_TRUE(recorder.isMonitoring());

    // Neither press has control, option or command, so both pass through and the recorder goes on
    // waiting.
    press(Qt::Key_K, Qt::NoModifier);
    press(Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(recorder.isRecording());

    press(Qt::Key_K, Qt::ShiftModifier | Qt::MetaModifier);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).toInt(), 40);
    // The flags travel as a double, the number type of QML. 0x120000 is represented exactly, so
    // comparing for equality works.
    EXPECT_EQ(chosen.first().at(1).toDouble(), 0x120000);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.isMonitoring());

    // The pane stores the value; the control shows it.
    recorder.setShortcut({ 40, 0x120000 });
    EXPECT_EQ(recorder.primaryLabel(), QString::fromUtf8("⇧⌘K"));
    // Command-J would be a valid shortcut, so an unchanged count shows that the monitor is gone
    // and not that the key was refused.
    press(Qt::Key_J, Qt::MetaModifier);
    EXPECT_EQ(chosen.count(), 1) << "idle: nothing is watched";
}

TEST_F(ShortcutRecorderTest, EscapeEndsRecordingWithoutAValue)
{
    ShortcutRecorder recorder;
    QSignalSpy chosen(&recorder, &ShortcutRecorder::shortcutChosen);
    recorder.startRecording();
    // Command is held on purpose: under the general rule this press would be recorded, so it shows
    // that Escape is decided first.
    press(Qt::Key_Escape, Qt::MetaModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(chosen.count(), 0);
}

// Resetting ends the recording and reports a value just as a key press does. Without a reset value
// it reports code 0 with no flags, which the label shows as not set.
TEST_F(ShortcutRecorderTest, ResetReportsTheResetValueAndClearReportsNone)
{
    struct Case {
        std::optional<KeyboardShortcut> reset;
        KeyboardShortcut reported;
    };
    const Case cases[] = { { KeyboardShortcut::optionTab(), KeyboardShortcut::optionTab() }, { std::nullopt, {} } };
    for (const Case& c : cases) {
        ShortcutRecorder recorder;
        // Differs from both expected reports, so a recorder that merely repeated its current value
        // would fail.
        recorder.setShortcut({ 40, command });
        recorder.setResetShortcut(c.reset);
        QSignalSpy chosen(&recorder, &ShortcutRecorder::shortcutChosen);
        recorder.startRecording();
        recorder.resetToDefault();
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.first().at(0).toInt(), c.reported.keyCode);
        EXPECT_EQ(chosen.first().at(1).toDouble(), double(c.reported.modifierFlagsRawValue));
        EXPECT_FALSE(recorder.isRecording());
    }
}

TEST_F(ShortcutRecorderTest, OneMonitorAtATimeAndOnlyWhileOnScreen)
{
    // The count is shared by all recorders, so the checks are relative to what was installed
    // before.
    const int before = ShortcutRecorder::installedMonitorCount();
    ShortcutRecorder first;
    ShortcutRecorder second;
    first.startRecording();
    second.startRecording();
    EXPECT_FALSE(first.isRecording()) << "starting another recorder ends this one";
    EXPECT_EQ(ShortcutRecorder::installedMonitorCount(), before + 1);

    // Off screen the monitor goes but the recording flag stays; back on screen exactly one monitor.
    second.setActive(false);
    EXPECT_TRUE(second.isRecording());
    EXPECT_EQ(ShortcutRecorder::installedMonitorCount(), before);
    second.setActive(true);
    // Repeated on purpose: activating an active recorder must not add a second monitor, or a press
    // could be handled twice.
    second.setActive(true);
    EXPECT_EQ(ShortcutRecorder::installedMonitorCount(), before + 1);

    QSignalSpy chosen(&second, &ShortcutRecorder::shortcutChosen);
    // The recording begun before going off screen is still open and takes this press. Ending it
    // removes the monitor.
    press(Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(chosen.count(), 1) << "one press, one value";
    EXPECT_EQ(ShortcutRecorder::installedMonitorCount(), before);
}

} // namespace

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

TEST(ShortcutRecorderControl, RecordsFromItsButtonAndReportsTheValue)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Code 48 with 0x80000 is option-Tab, both as current and as reset value. That is why the
    // reset button must be disabled once recording starts.
    component.setData(R"(
import QtQuick
import Palvo.SettingsWindow
ShortcutRecorderControl {
    property var reported: []
    keyCode: 48; modifierFlags: 0x80000
    hasResetShortcut: true; resetKeyCode: 48; resetModifierFlags: 0x80000
    onShortcutChosen: (keyCode, flags) => reported = [keyCode, flags]
})",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto* control = qobject_cast<QQuickItem*>(object.get());
    QQuickWindow window;
    // Sets only the visual parent; the unique_ptr still owns the control. The window is declared
    // later and so is destroyed first.
    control->setParentItem(window.contentItem());
    window.show();

    auto* record = control->findChild<QQuickItem*>(QStringLiteral("recordButton"));
    auto* reset = control->findChild<QQuickItem*>(QStringLiteral("resetShortcutButton"));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(record->property("text").toString(), QString::fromUtf8("⌥Tab"));
    EXPECT_EQ(reset->property("text").toString(), QStringLiteral("Reset"));

    QMetaObject::invokeMethod(record, "clicked");
    EXPECT_EQ(record->property("text").toString(), QStringLiteral("Type Shortcut"));
    EXPECT_FALSE(reset->isEnabled()) << "recording the value Reset would report";

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::sendEvent(&window, &press);
    // Control-space arrives as code 49 with the control bit 0x40000, passed through the QML signal
    // handler into the reported property.
    EXPECT_EQ(object->property("reported").toList(), (QVariantList { 49, double(0x40000) }));
    EXPECT_FALSE(object->property("recording").toBool());
}

} // namespace
