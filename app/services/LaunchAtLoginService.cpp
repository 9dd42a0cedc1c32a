/*
 * Turns the wanted on or off state into at most one register or unregister call on the platform's
 * `LoginItem`, after comparing it with the status the system reports at that moment.
 */
#include "app/services/LaunchAtLoginService.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

bool LaunchAtLoginService::setEnabled(bool enabled)
{
    assertMainThread("LaunchAtLoginService::setEnabled");
    LoginItem& item = Platform::get<LoginItem>();
    const LoginItemStatus current = item.status();
    // Only an exact match skips the system call: with a status of requiresApproval, `isEnabled`
    // already answers true, yet turning the item on still registers it again.
    if (enabled && current == LoginItemStatus::enabled)
        return true;
    if (!enabled && current == LoginItemStatus::notRegistered)
        return true;
    // Requires approval and not found are registered again (on) or unregistered (off).
    QString error;
    const bool succeeded = enabled ? item.registerItem(&error) : item.unregisterItem(&error);
    if (!succeeded) {
        diagnostic(QStringLiteral("Failed to update login item registration: ") + error);
        return false;
    }
    return true;
}

LoginItemStatus LaunchAtLoginService::status() const
{
    return Platform::get<LoginItem>().status();
}

bool LaunchAtLoginService::isEnabled() const
{
    const LoginItemStatus current = status();
    return current == LoginItemStatus::enabled || current == LoginItemStatus::requiresApproval;
}

} // namespace palvo
