#pragma once

#include "platform/DesktopNames.h"

#include <functional>

namespace palvo {

// The words of a Linux desktop: its file manager and settings app by the names their
// own entries give, shortcuts as its desktops write them ("Ctrl+Alt+S", "Super+Tab"),
// keys by the names a PC keyboard carries ("Backspace", "F1"), applications by their
// desktop entries, workspaces, and no system Dock.
// Where the settings app is missing, the texts speak of "your desktop's settings".
class LinuxDesktopNames final : public DesktopNames {
public:
    struct Source {
        // The default file manager's name; empty when the desktop has none.
        std::function<QString()> fileManager;
        std::function<std::optional<QString>()> settingsApp;
    };

    explicit LinuxDesktopNames(Source source);

    QString fileManager() const override;
    std::optional<QString> settingsApp() const override;
    QString privacySettings() const override;
    QString automationSettings() const override { return privacySettings(); }
    bool hasSystemDock() const override { return false; }
    QString keyName(std::uint16_t keyCode, const QString& standardName) const override;
    // "Super+Ctrl+Alt+Shift+" in this order (Qt's), then the key.
    QString shortcut(unsigned modifiers, const QString& keyName) const override;
    // Workspaces for Spaces, no system Dock to mirror, badges that applications send,
    // permissions by what they cover.
    std::optional<QString> ownWording(const QString& english) const override;
    // The desktop entry's name ("thunar" for thunar.desktop); for an identifier that
    // stands for the other system's application of a kind and finds none here, the kind
    // ("File Manager", "Calendar").
    QString applicationIdentifier(const QString& bundleIdentifier, const std::optional<QUrl>& entry) const override;

private:
    Source source_;
};

} // namespace palvo
