#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

namespace palvo {

// The modifier keys of a keyboard shortcut, by the part each plays (their names differ
// from keyboard to keyboard).
namespace ShortcutModifier {
constexpr unsigned control = 1u << 0;
constexpr unsigned option = 1u << 1;
constexpr unsigned shift = 1u << 2;
constexpr unsigned command = 1u << 3;
} // namespace ShortcutModifier

// What the user calls this desktop's own facilities, for every text that names one: the
// file manager, the settings app and the place in it where the user allows what Palvo
// asks for, keys and keyboard shortcuts, the applications a line identifies; whether a
// system Dock runs beside Palvo; and the desktop's own wording of the texts that speak
// of what works otherwise here (its workspaces, where badges come from, what a
// permission covers when nobody is asked for it).
// The system Palvo was written for has its own words ("Finder", "System Settings",
// "⌃⌥S", "Spaces"), which the simulated desktop keeps; a real desktop says its own
// ("Files", "Settings", "Ctrl+Alt+S", "Workspaces"). Texts take the names from here,
// through `desktopText` and `withDesktopNames`, never by rewriting the words they were
// written with.
class DesktopNames {
public:
    virtual ~DesktopNames() = default;

    // The file manager, as its own application entry names it.
    virtual QString fileManager() const = 0;
    // The app where the user changes this desktop's settings, when there is one Palvo
    // can open (`Workspace::openURL` of a settings page opens it).
    virtual std::optional<QString> settingsApp() const = 0;
    // Where in the settings the user allows Palvo what it asks for: in general, and for
    // controlling other applications.
    virtual QString privacySettings() const = 0;
    virtual QString automationSettings() const = 0;
    // Whether this desktop runs a dock of its own, which Palvo hides while it shows its own.
    virtual bool hasSystemDock() const = 0;
    // A key as this desktop names it; `standardName` is the name in Palvo's key table
    // ("Delete", "Key 122").
    virtual QString keyName(std::uint16_t keyCode, const QString& standardName) const = 0;
    // A shortcut as this desktop writes it: the modifiers held (`ShortcutModifier` bits),
    // then the key's name.
    virtual QString shortcut(unsigned modifiers, const QString& keyName) const = 0;
    // This desktop's own wording of the English text `english`, where the text says
    // something that holds only on the system Palvo was written for; none where the
    // text holds here as written.
    virtual std::optional<QString> ownWording(const QString& english) const
    {
        (void)english;
        return std::nullopt;
    }
    // How a line that tells applications apart names the one with the identifier (its
    // bundle identifier, or the identifier the platform gave it): `entry` is where the
    // application was found, none when it is not installed.
    virtual QString applicationIdentifier(const QString& bundleIdentifier, const std::optional<QUrl>& entry) const
    {
        (void)entry;
        return bundleIdentifier;
    }
};

// The words of the system Palvo was written for.
class SystemDesktopNames : public DesktopNames {
public:
    QString fileManager() const override;
    std::optional<QString> settingsApp() const override;
    QString privacySettings() const override;
    QString automationSettings() const override;
    bool hasSystemDock() const override { return true; }
    QString keyName(std::uint16_t, const QString& standardName) const override { return standardName; }
    // The modifiers' symbols run together, control "⌃", option "⌥", shift "⇧", command
    // "⌘" in this order, then the key ("⌃⌥S").
    QString shortcut(unsigned modifiers, const QString& keyName) const override;
};

// The installed names; the system's own where none is installed.
std::shared_ptr<const DesktopNames> desktopNames();

// `text` with the names it refers to filled in: "{fileManager}", "{settingsApp}" (the
// settings app, or "your desktop's settings" where there is none), "{privacySettings}"
// and "{automationSettings}". Everything else stays as it is.
QString withDesktopNames(const QString& text);
// The localized text in this desktop's own wording where it has one, its names filled in.
QString desktopText(const char* english);
QString desktopText(const QString& english);

} // namespace palvo
