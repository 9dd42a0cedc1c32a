/*
 * Translates Qt key presses into system key codes and modifier bits, decides what a press means
 * during recording, and derives the recorder's labels and button state. The results of
 * `systemKeyCode` and `systemModifierFlags` are the two inputs of `recorderKeyOutcome`. Apart from
 * a constant key table built on first use, these functions keep no state of their own.
 */
#include "settings_window/ShortcutRecording.h"

#include "foundation/Localization.h"

#include <QHash>

namespace palvo {

std::optional<std::uint16_t> systemKeyCode(int qtKey)
{
    static const QHash<int, std::uint16_t> codes = [] {
        QHash<int, std::uint16_t> c;
        // Qt reports the character typed, so both characters of a key are listed with one code:
        // Shift+1 arrives as `Key_Exclam` and gives 18, just as `Key_1` does. Shift+Tab likewise
        // arrives as `Key_Backtab`. Return (36) and the keypad's Enter (76) remain different keys.
        const std::pair<int, std::uint16_t> table[] = {
            { Qt::Key_A, 0 }, { Qt::Key_S, 1 }, { Qt::Key_D, 2 }, { Qt::Key_F, 3 }, { Qt::Key_H, 4 }, { Qt::Key_G, 5 },
            { Qt::Key_Z, 6 }, { Qt::Key_X, 7 }, { Qt::Key_C, 8 }, { Qt::Key_V, 9 }, { Qt::Key_B, 11 }, { Qt::Key_Q, 12 },
            { Qt::Key_W, 13 }, { Qt::Key_E, 14 }, { Qt::Key_R, 15 }, { Qt::Key_Y, 16 }, { Qt::Key_T, 17 },
            { Qt::Key_1, 18 }, { Qt::Key_Exclam, 18 }, { Qt::Key_2, 19 }, { Qt::Key_At, 19 },
            { Qt::Key_3, 20 }, { Qt::Key_NumberSign, 20 }, { Qt::Key_4, 21 }, { Qt::Key_Dollar, 21 },
            { Qt::Key_6, 22 }, { Qt::Key_AsciiCircum, 22 }, { Qt::Key_5, 23 }, { Qt::Key_Percent, 23 },
            { Qt::Key_Equal, 24 }, { Qt::Key_Plus, 24 }, { Qt::Key_9, 25 }, { Qt::Key_ParenLeft, 25 },
            { Qt::Key_7, 26 }, { Qt::Key_Ampersand, 26 }, { Qt::Key_Minus, 27 }, { Qt::Key_Underscore, 27 },
            { Qt::Key_8, 28 }, { Qt::Key_Asterisk, 28 }, { Qt::Key_0, 29 }, { Qt::Key_ParenRight, 29 },
            { Qt::Key_BracketRight, 30 }, { Qt::Key_BraceRight, 30 }, { Qt::Key_O, 31 }, { Qt::Key_U, 32 },
            { Qt::Key_BracketLeft, 33 }, { Qt::Key_BraceLeft, 33 }, { Qt::Key_I, 34 }, { Qt::Key_P, 35 },
            { Qt::Key_Return, 36 }, { Qt::Key_L, 37 }, { Qt::Key_J, 38 }, { Qt::Key_Apostrophe, 39 },
            { Qt::Key_QuoteDbl, 39 }, { Qt::Key_K, 40 }, { Qt::Key_Semicolon, 41 }, { Qt::Key_Colon, 41 },
            { Qt::Key_Backslash, 42 }, { Qt::Key_Bar, 42 }, { Qt::Key_Comma, 43 }, { Qt::Key_Less, 43 },
            { Qt::Key_Slash, 44 }, { Qt::Key_Question, 44 }, { Qt::Key_N, 45 }, { Qt::Key_M, 46 },
            { Qt::Key_Period, 47 }, { Qt::Key_Greater, 47 }, { Qt::Key_Tab, 48 }, { Qt::Key_Backtab, 48 },
            { Qt::Key_Space, 49 }, { Qt::Key_QuoteLeft, 50 }, { Qt::Key_AsciiTilde, 50 }, { Qt::Key_Backspace, 51 },
            { Qt::Key_Escape, 53 }, { Qt::Key_Enter, 76 }, { Qt::Key_F5, 96 }, { Qt::Key_F6, 97 }, { Qt::Key_F7, 98 },
            { Qt::Key_F3, 99 }, { Qt::Key_F8, 100 }, { Qt::Key_F9, 101 }, { Qt::Key_F11, 103 }, { Qt::Key_F13, 105 },
            { Qt::Key_F14, 107 }, { Qt::Key_F10, 109 }, { Qt::Key_F12, 111 }, { Qt::Key_F15, 113 },
            { Qt::Key_Help, 114 }, { Qt::Key_Insert, 114 }, { Qt::Key_Home, 115 }, { Qt::Key_PageUp, 116 },
            { Qt::Key_Delete, 117 }, { Qt::Key_F4, 118 }, { Qt::Key_End, 119 }, { Qt::Key_F2, 120 },
            { Qt::Key_PageDown, 121 }, { Qt::Key_F1, 122 }, { Qt::Key_Left, 123 }, { Qt::Key_Right, 124 },
            { Qt::Key_Down, 125 }, { Qt::Key_Up, 126 },
        };
        for (const auto& [key, code] : table)
            c.insert(key, code);
        return c;
    }();
    if (auto it = codes.constFind(qtKey); it != codes.constEnd())
        return *it;
    // An empty result and not 0, because 0 is the code of the A key.
    return std::nullopt;
}

std::uint64_t systemModifierFlags(Qt::KeyboardModifiers modifiers)
{
    // Each modifier is tested on its own and the bits add up, so Ctrl+Shift gives `controlFlag |
    // shiftFlag`.
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyboardShortcut::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyboardShortcut::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= KeyboardShortcut::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyboardShortcut::commandFlag;
    return flags;
}

RecorderKeyOutcome recorderKeyOutcome(std::uint16_t keyCode, std::uint64_t modifierFlags)
{
    // Must come before the shortcut test: Ctrl+Escape carries a modifier that would otherwise let
    // it be recorded.
    if (keyCode == kEscapeKeyCode)
        return { RecorderKeyOutcome::Action::cancel, {} };
    // Masked before the test, so bits outside the mask neither affect the decision nor reach the
    // recorded value. Ctrl+Shift+A is recorded as code 0 with both flags, while Shift+A passes on.
    const KeyboardShortcut shortcut { keyCode, modifierFlags & KeyboardShortcut::modifierMask };
    if (!shortcut.isSet())
        return { RecorderKeyOutcome::Action::passOn, {} };
    return { RecorderKeyOutcome::Action::record, shortcut };
}

QString recorderPrimaryLabel(const KeyboardShortcut& shortcut, bool isRecording)
{
    // Recording takes precedence, so the old shortcut is hidden until recording ends.
    if (isRecording)
        return localized("Type Shortcut");
    if (!shortcut.isSet())
        return localized("Not Set");
    // Masked again because the value need not come from a recording:
    // `ShortcutRecorder::setModifierFlags` takes any flags, and those outside the mask are not to
    // be shown.
    const KeyboardShortcut masked { shortcut.keyCode, shortcut.modifierFlagsRawValue & KeyboardShortcut::modifierMask };
    return masked.displayText();
}

QString recorderSecondaryLabel(bool hasResetShortcut)
{
    return hasResetShortcut ? localized("Reset") : localized("Clear");
}

bool recorderSecondaryEnabled(const KeyboardShortcut& shortcut, const std::optional<KeyboardShortcut>& resetShortcut, bool isRecording)
{
    if (!isRecording)
        return true;
    // A missing reset value counts as the unset shortcut. While recording, an unset shortcut with
    // nothing to reset to disables the button, and a set one leaves "Clear" enabled.
    return shortcut != resetShortcut.value_or(KeyboardShortcut::unset());
}

} // namespace palvo
