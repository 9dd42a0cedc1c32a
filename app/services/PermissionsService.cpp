#include "app/services/PermissionsService.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace palvo {

PermissionsService::PermissionsService()
{
    assertMainThread("PermissionsService");
    refresh();
    if (auto permissions = Platform::find<PrivacyPermissions>())
        platformObservation_ = permissions->observeChanges([this] { refresh(); });
}

PermissionsService::~PermissionsService() = default;

void PermissionsService::refresh()
{
    auto permissions = Platform::find<PrivacyPermissions>();
    if (!permissions)
        return;
    accessibility_.setIfChanged(permissions->status(Permission::accessibility));
    screenCapture_.setIfChanged(permissions->status(Permission::screenCapture));
}

QString PermissionsService::displayName(Permission permission)
{
    switch (permission) {
    case Permission::userFolders:
        return localized("Full Disk Access");
    case Permission::finderAutomation:
        return localized("Automation (Finder)");
    case Permission::accessibility:
        return localized("Accessibility");
    case Permission::systemEventsAutomation:
        return localized("Automation (System Events)");
    case Permission::screenCapture:
        return localized("Screen Recording");
    case Permission::location:
        return localized("Location");
    }
    return {};
}

QUrl PermissionsService::privacyPaneURL(Permission permission)
{
    QString anchor;
    switch (permission) {
    case Permission::userFolders:
        anchor = QStringLiteral("Privacy_AllFiles");
        break;
    case Permission::finderAutomation:
    case Permission::systemEventsAutomation:
        anchor = QStringLiteral("Privacy_Automation");
        break;
    case Permission::accessibility:
        anchor = QStringLiteral("Privacy_Accessibility");
        break;
    case Permission::screenCapture:
        anchor = QStringLiteral("Privacy_ScreenCapture");
        break;
    case Permission::location:
        anchor = QStringLiteral("Privacy_LocationServices");
        break;
    }
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor);
}

void PermissionsService::showPermissionRequiredAlert(Permission permission, const QString& reason)
{
    Alert alert;
    alert.messageText = displayName(permission) + localized(" is required");
    alert.informativeText = localized("Allow Palvo in Privacy & Security so it can perform ") + reason.toLower() + QLatin1Char('.');
    alert.buttons = { localized("Open System Settings"), localized("Cancel") };
    alert.style = AlertStyle::warning;
    auto alerts = Platform::find<Alerts>();
    if (!alerts)
        return;
    if (alerts->runModal(alert) == 0) {
        if (auto workspace = Platform::find<Workspace>())
            workspace->openURL(privacyPaneURL(permission));
    }
}

} // namespace palvo
