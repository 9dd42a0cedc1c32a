/*
 * Turns an English text into what the user reads in three steps: the current names may swap in
 * their own wording, the result is localized, and the fields in braces are then replaced by names.
 * The names object is looked up at use rather than kept, with the built-in one as fallback, so
 * callers need no null check.
 */
#include "platform/DesktopNames.h"

#include "foundation/Localization.h"
#include "platform/Platform.h"

#include <functional>

namespace palvo {

QString SystemDesktopNames::fileManager() const { return QStringLiteral("Finder"); }

std::optional<QString> SystemDesktopNames::settingsApp() const { return localized("System Settings"); }

QString SystemDesktopNames::privacySettings() const { return localized("Privacy & Security"); }

QString SystemDesktopNames::automationSettings() const { return localized("Privacy & Security > Automation"); }

QString SystemDesktopNames::shortcut(unsigned modifiers, const QString& keyName) const
{
    QString text;
    // The tests' order fixes the symbols' order: control | shift (5) with "S" gives "⌃⇧S". Other
    // bits are ignored.
    if (modifiers & ShortcutModifier::control)
        text += QChar(0x2303);
    if (modifiers & ShortcutModifier::option)
        text += QChar(0x2325);
    if (modifiers & ShortcutModifier::shift)
        text += QChar(0x21E7);
    if (modifiers & ShortcutModifier::command)
        text += QChar(0x2318);
    return text + keyName;
}

std::shared_ptr<const DesktopNames> desktopNames()
{
    if (auto installed = Platform::find<DesktopNames>())
        return installed;
    // Built once, on the first call that finds nothing installed; names installed later still win,
    // since the lookup above runs first.
    static const auto system = std::make_shared<const SystemDesktopNames>();
    return system;
}

QString withDesktopNames(const QString& text)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    const auto names = desktopNames();
    // Functions rather than strings, so a name is asked for only where its field occurs.
    const std::pair<QLatin1StringView, std::function<QString()>> fields[] = {
        { QLatin1StringView("{fileManager}"), [&] { return names->fileManager(); } },
        { QLatin1StringView("{settingsApp}"), [&] { return names->settingsApp().value_or(localized("your desktop's settings")); } },
        { QLatin1StringView("{privacySettings}"), [&] { return names->privacySettings(); } },
        { QLatin1StringView("{automationSettings}"), [&] { return names->automationSettings(); } },
    };
    // One pass over the text: a name that holds braces is never read as a field.
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        bool filled = false;
        if (text.at(at) == QLatin1Char('{')) {
            for (const auto& [field, name] : fields) {
                // In "Open {settingsApp}" the match at 5 is 13 long, so reading resumes at 18,
                // past the field.
                if (QStringView(text).mid(at).startsWith(field)) {
                    result += name();
                    at += field.size();
                    filled = true;
                    break;
                }
            }
        }
        // An unknown field such as "{x}" is copied character by character, which also keeps the
        // loop advancing.
        if (!filled)
            result += text.at(at++);
    }
    return result;
}

QString desktopText(const char* english) { return desktopText(QString::fromUtf8(english)); }

QString desktopText(const QString& english)
{
    // The wording is looked up by the untranslated English, so this must precede localization;
    // filling comes last, so translations must keep the fields unchanged.
    const std::optional<QString> own = desktopNames()->ownWording(english);
    return withDesktopNames(localized(own ? *own : english));
}

} // namespace palvo
