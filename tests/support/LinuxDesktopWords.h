#pragma once

#include "platform/Platform.h"
#include "platform/PrivacyPermissions.h"
#include "platform/linux/LinuxDesktopNames.h"

#include <QString>

#include <memory>
#include <optional>

namespace palvo::test {

// A Linux desktop's words over the simulated desktop: its file manager is "Files", its
// settings app "Settings" (none when asked for none). Install after the desktop.
inline void installLinuxDesktopNames(std::optional<QString> settingsApp = QStringLiteral("Settings"), QString fileManager = QStringLiteral("Files"))
{
    Platform::install<DesktopNames>(std::make_shared<LinuxDesktopNames>(LinuxDesktopNames::Source {
        [fileManager] { return fileManager; }, [settingsApp] { return settingsApp; } }));
}

// A desktop where nobody decides on any permission: Palvo may do everything.
class NobodyAsksPermissions final : public PrivacyPermissions {
public:
    PermissionStatus status(Permission) const override { return PermissionStatus::granted; }
    Cancellable observeChanges(std::function<void()>) override { return {}; }
    bool asksUser(Permission) const override { return false; }
};

} // namespace palvo::test
