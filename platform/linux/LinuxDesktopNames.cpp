#include "platform/linux/LinuxDesktopNames.h"

#include "foundation/Localization.h"

#include <QHash>
#include <QStringList>

namespace palvo {

LinuxDesktopNames::LinuxDesktopNames(Source source)
    : source_(std::move(source))
{
}

QString LinuxDesktopNames::fileManager() const
{
    const QString name = source_.fileManager ? source_.fileManager() : QString();
    return name.isEmpty() ? localized("File Manager") : name;
}

std::optional<QString> LinuxDesktopNames::settingsApp() const
{
    return source_.settingsApp ? source_.settingsApp() : std::nullopt;
}

QString LinuxDesktopNames::privacySettings() const { return settingsApp().value_or(localized("your desktop's settings")); }

QString LinuxDesktopNames::keyName(std::uint16_t keyCode, const QString& standardName) const
{
    // The keys whose name on a PC keyboard differs from the table's: the key left of the
    // backslash is Backspace here, the one below Insert is Delete, the function keys
    // are named, not numbered.
    static const QHash<std::uint16_t, QString> names = [] {
        QHash<std::uint16_t, QString> n;
        const std::pair<std::uint16_t, const char*> table[] = {
            { 51, "Backspace" }, { 117, "Delete" }, { 114, "Insert" }, { 115, "Home" }, { 119, "End" }, { 116, "Page Up" },
            { 121, "Page Down" }, { 76, "Enter" }, { 123, "Left" }, { 124, "Right" }, { 125, "Down" }, { 126, "Up" },
            { 122, "F1" }, { 120, "F2" }, { 99, "F3" }, { 118, "F4" }, { 96, "F5" }, { 97, "F6" }, { 98, "F7" }, { 100, "F8" },
            { 101, "F9" }, { 109, "F10" }, { 103, "F11" }, { 111, "F12" }, { 105, "F13" }, { 107, "F14" }, { 113, "F15" },
        };
        for (const auto& [code, name] : table)
            n.insert(code, QString::fromLatin1(name));
        return n;
    }();
    return names.value(keyCode, standardName);
}

QString LinuxDesktopNames::shortcut(unsigned modifiers, const QString& keyName) const
{
    // Qt's order; "Super" where Qt says "Meta", as the desktops label the key.
    QStringList parts;
    if (modifiers & ShortcutModifier::command)
        parts << localized("Super");
    if (modifiers & ShortcutModifier::control)
        parts << localized("Ctrl");
    if (modifiers & ShortcutModifier::option)
        parts << localized("Alt");
    if (modifiers & ShortcutModifier::shift)
        parts << localized("Shift");
    parts << keyName;
    return parts.join(QLatin1Char('+'));
}

} // namespace palvo
