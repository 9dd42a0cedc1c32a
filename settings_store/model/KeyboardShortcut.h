#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>

namespace palvo {

// A global keyboard shortcut: the platform's virtual key code and the raw value of the
// event modifier flags. Only the shift, control, option and command bits count. A
// global shortcut needs control, option or command: with shift alone it would take
// every capital letter the user types, so such a value counts as not set.
//
// On a Linux keyboard the stored flags stand for these keys (the recorder stores them
// from Qt's modifiers, the X11 hot keys grab them as the X modifiers in brackets):
// control is Ctrl (Control), option is Alt (Mod1), shift is Shift (Shift) and command
// is Super, the key with the system's logo that Qt calls Meta (Mod4).
struct KeyboardShortcut {
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;
    static constexpr std::uint64_t modifierMask = 0x1E0000;

    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlagsRawValue = 0;

    // Key code 0 without modifiers: no shortcut.
    static constexpr KeyboardShortcut unset() { return {}; }
    // Option and Tab ("⌥Tab").
    static constexpr KeyboardShortcut optionTab() { return { 48, optionFlag }; }

    static constexpr std::uint64_t globalModifierMask = controlFlag | optionFlag | commandFlag;

    bool isSet() const { return (modifierFlagsRawValue & globalModifierMask) != 0; }
    // The mask for a hot-key registration: command 0x100, shift 0x200, option 0x800,
    // control 0x1000; every other bit is dropped.
    std::uint32_t carbonModifiers() const;
    // "⌃⌥⇧⌘", in this order, for the modifiers present.
    QString modifierSymbols() const;
    // The four modifiers present, as `ShortcutModifier` bits.
    unsigned modifierKeys() const;
    // The shortcut as this desktop writes it: "⌘Space" on the system Palvo was written
    // for, "Super+Space" on a Linux desktop.
    QString displayText() const;

    // The name of a key code: the special keys, the US ANSI character keys, else "Key <n>".
    static QString keyName(std::uint16_t keyCode);
    // The key's name as this desktop calls it ("Delete" there, "Backspace" here).
    static QString displayKeyName(std::uint16_t keyCode);

    // Both fields, bits outside the four modifiers included.
    bool operator==(const KeyboardShortcut&) const = default;

    // {"keyCode": n, "modifierFlagsRawValue": n}
    QJsonValue toJson() const;
    // Both keys required; a key code outside 0...65535 or a negative flag value fails.
    static KeyboardShortcut fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
