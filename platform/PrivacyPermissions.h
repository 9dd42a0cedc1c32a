#pragma once

#include "foundation/Cancellable.h"

#include <QString>

#include <functional>

namespace palvo {

// The privacy permissions Palvo asks for.
enum class Permission { userFolders, finderAutomation, accessibility, systemEventsAutomation, screenCapture, location };

enum class PermissionStatus { granted, denied, notDetermined };

// The system's record of what the user allowed this process.
class PrivacyPermissions {
public:
    virtual ~PrivacyPermissions() = default;
    virtual PermissionStatus status(Permission permission) const = 0;
    // Runs `handler` on the main thread after any status changed.
    [[nodiscard]] virtual Cancellable observeChanges(std::function<void()> handler) = 0;
    // Asks the user for the permission where the system has a prompt for it; answers
    // whether it is granted now. Without a prompt: the current status.
    virtual bool request(Permission permission) { return status(permission) == PermissionStatus::granted; }
    // Whether the user decides on the permission here at all. Where nobody is asked,
    // the status says what Palvo may do, and nothing the user could change.
    virtual bool asksUser(Permission) const { return true; }
};

QString permissionStatusName(PermissionStatus status);

} // namespace palvo
