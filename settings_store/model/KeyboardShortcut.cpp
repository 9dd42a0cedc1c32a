/*
 * Translates a stored shortcut into the forms its users need: a hot-key mask, `ShortcutModifier`
 * bits, display text and JSON. Each conversion starts from the raw flags and tests the four
 * modifier bits one by one, so other bits have no effect on masks or texts. Display text passes
 * through two steps: the fixed tables here name the key, then the desktop's names may replace that
 * name. JSON keeps the raw flags whole.
 */
#include "settings_store/model/KeyboardShortcut.h"

#include "platform/DesktopNames.h"
#include "settings_store/model/JsonFields.h"

#include <QHash>

namespace palvo {

// The target bits are neither in the order of the flags nor a plain shift of them, so each is
// mapped by itself. Command and shift, 0x120000, give 0x100 | 0x200 = 0x300; Option-Tab gives
// 0x800.
std::uint32_t KeyboardShortcut::carbonModifiers() const
{
    std::uint32_t mask = 0;
    if (modifierFlagsRawValue & commandFlag)
        mask |= 0x100;
    if (modifierFlagsRawValue & shiftFlag)
        mask |= 0x200;
    if (modifierFlagsRawValue & optionFlag)
        mask |= 0x800;
    if (modifierFlagsRawValue & controlFlag)
        mask |= 0x1000;
    return mask;
}

unsigned KeyboardShortcut::modifierKeys() const
{
    unsigned keys = 0;
    if (modifierFlagsRawValue & controlFlag)
        keys |= ShortcutModifier::control;
    if (modifierFlagsRawValue & optionFlag)
        keys |= ShortcutModifier::option;
    if (modifierFlagsRawValue & shiftFlag)
        keys |= ShortcutModifier::shift;
    if (modifierFlagsRawValue & commandFlag)
        keys |= ShortcutModifier::command;
    return keys;
}

// Uses `SystemDesktopNames` directly, with an empty key name, so the symbols do not depend on
// which names `desktopNames()` currently gives. `displayText` does follow them.
QString KeyboardShortcut::modifierSymbols() const { return SystemDesktopNames().shortcut(modifierKeys(), QString()); }

QString KeyboardShortcut::displayText() const { return desktopNames()->shortcut(modifierKeys(), displayKeyName(keyCode)); }

// The table name goes along as the second argument, beside the code, for the desktop's names to
// work from.
QString KeyboardShortcut::displayKeyName(std::uint16_t keyCode) { return desktopNames()->keyName(keyCode, keyName(keyCode)); }

namespace {

struct KeyNames {
    QHash<std::uint16_t, QString> special;
    QHash<std::uint16_t, QString> characters;
};

// Built on the first call and shared from then on; initialisation of a local static is
// thread-safe, and the tables are constant afterwards.
const KeyNames& keyNames()
{
    static const KeyNames names = [] {
        KeyNames n;
        n.special = {
            { 36, QStringLiteral("Return") },
            { 48, QStringLiteral("Tab") },
            { 49, QStringLiteral("Space") },
            { 51, QStringLiteral("Delete") },
            { 53, QStringLiteral("Escape") },
            { 123, QStringLiteral("Left Arrow") },
            { 124, QStringLiteral("Right Arrow") },
            { 125, QStringLiteral("Down Arrow") },
            { 126, QStringLiteral("Up Arrow") },
        };
        // The US ANSI layout's keys with codes 0 to 50, named by the character they type.
        const std::pair<std::uint16_t, const char*> characters[] = {
            { 0, "A" }, { 1, "S" }, { 2, "D" }, { 3, "F" }, { 4, "H" }, { 5, "G" }, { 6, "Z" }, { 7, "X" },
            { 8, "C" }, { 9, "V" }, { 11, "B" }, { 12, "Q" }, { 13, "W" }, { 14, "E" }, { 15, "R" }, { 16, "Y" },
            { 17, "T" }, { 18, "1" }, { 19, "2" }, { 20, "3" }, { 21, "4" }, { 22, "6" }, { 23, "5" }, { 24, "=" },
            { 25, "9" }, { 26, "7" }, { 27, "-" }, { 28, "8" }, { 29, "0" }, { 30, "]" }, { 31, "O" }, { 32, "U" },
            { 33, "[" }, { 34, "I" }, { 35, "P" }, { 37, "L" }, { 38, "J" }, { 39, "'" }, { 40, "K" }, { 41, ";" },
            { 42, "\\" }, { 43, "," }, { 44, "/" }, { 45, "N" }, { 46, "M" }, { 47, "." }, { 50, "`" },
        };
        for (const auto& [code, name] : characters)
            n.characters.insert(code, QString::fromLatin1(name));
        return n;
    }();
    return names;
}

} // namespace

// Code 48 is found among the special keys as "Tab" and code 0 among the characters as "A". Code 10
// is in neither table and gives "Key 10". No code stands in both tables, so the order of the
// lookups does not change a name.
QString KeyboardShortcut::keyName(std::uint16_t keyCode)
{
    const KeyNames& names = keyNames();
    if (auto it = names.special.constFind(keyCode); it != names.special.constEnd())
        return *it;
    if (auto it = names.characters.constFind(keyCode); it != names.characters.constEnd())
        return *it;
    return QStringLiteral("Key %1").arg(keyCode);
}

QJsonValue KeyboardShortcut::toJson() const
{
    // The flags are written unmasked. Equality compares them whole, so dropping the other bits
    // here would make a shortcut differ from itself after saving and loading.
    return JsonWriter()
        .set(QStringLiteral("keyCode"), static_cast<qint64>(keyCode))
        .set(QStringLiteral("modifierFlagsRawValue"), static_cast<qint64>(modifierFlagsRawValue));
}

KeyboardShortcut KeyboardShortcut::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // The range is checked before the narrowing below; without it, 65536 would wrap to key code 0.
    const qint64 keyCode = json::decodeRequired(reader, QStringLiteral("keyCode"),
        [](const QJsonValue& v, const QString& p) { return json::toInteger(v, p, 0, 65535); });
    const qint64 flags = json::decodeRequired(reader, QStringLiteral("modifierFlagsRawValue"),
        [](const QJsonValue& v, const QString& p) { return json::toInteger(v, p, 0); });
    return { static_cast<std::uint16_t>(keyCode), static_cast<std::uint64_t>(flags) };
}

} // namespace palvo
