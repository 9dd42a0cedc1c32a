#pragma once

#include "settings_store/model/KeyboardShortcut.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace palvo {

// The system's virtual key code of a Qt key: the key's position on the US ANSI layout,
// so that a shifted character ("!", "?") gives the key it is typed on ("1", "/"). None
// for keys without one (modifiers alone, media keys).
std::optional<std::uint16_t> systemKeyCode(int qtKey);
// The system's modifier bits of Qt's modifiers: shift, control (Ctrl), option (Alt) and
// command (the Super key). The keypad and group-switch modifiers give nothing.
std::uint64_t systemModifierFlags(Qt::KeyboardModifiers modifiers);

inline constexpr std::uint16_t kEscapeKeyCode = 53;

// What a key press while recording does.
struct RecorderKeyOutcome {
    enum class Action { cancel, record, passOn };
    Action action = Action::passOn;
    KeyboardShortcut shortcut; // when recording
};
// Escape cancels whatever the modifiers; a key with control, option or command is
// recorded with the masked flags (shift kept along); anything else passes on to the
// window and recording goes on.
RecorderKeyOutcome recorderKeyOutcome(std::uint16_t keyCode, std::uint64_t modifierFlags);

// The primary button's label: "Type Shortcut" while recording, "Not Set" for a value
// that is no global shortcut, else the modifier symbols and the key's name.
QString recorderPrimaryLabel(const KeyboardShortcut& shortcut, bool isRecording);
// "Reset" when there is a value to go back to, else "Clear".
QString recorderSecondaryLabel(bool hasResetShortcut);
// Disabled only while recording a value it would report again.
bool recorderSecondaryEnabled(const KeyboardShortcut& shortcut, const std::optional<KeyboardShortcut>& resetShortcut, bool isRecording);

} // namespace palvo
