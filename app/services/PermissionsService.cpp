#include "app/services/PermissionsService.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Accessibility.h"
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
    for (Permission permission : allPermissions())
        statuses_[permission] = permissions->status(permission);
    // A recorded automation outcome is what the scripts proved; it wins over the platform.
    for (const auto& [permission, key] : { std::pair { Permission::finderAutomation, finderAutomationStatusKey },
             std::pair { Permission::systemEventsAutomation, systemEventsAutomationStatusKey } }) {
        if (const PermissionStatus stored = storedAutomationStatus(key); stored != PermissionStatus::notDetermined)
            statuses_[permission] = stored;
    }
    accessibility_.setIfChanged(statuses_[Permission::accessibility]);
    screenCapture_.setIfChanged(statuses_[Permission::screenCapture]);
}

void PermissionsService::refreshAccessibilityStatus()
{
    auto accessibility = Platform::find<Accessibility>();
    if (!accessibility)
        return;
    statuses_[Permission::accessibility] = accessibility->isProcessTrusted() ? PermissionStatus::granted : PermissionStatus::denied;
    accessibility_.setIfChanged(statuses_[Permission::accessibility]);
}

PermissionStatus PermissionsService::storedAutomationStatus(const char* key)
{
    const auto text = UserDefaults::standard().string(QString::fromLatin1(key));
    if (text == QStringLiteral("granted"))
        return PermissionStatus::granted;
    if (text == QStringLiteral("denied"))
        return PermissionStatus::denied;
    return PermissionStatus::notDetermined;
}

void PermissionsService::setAutomationStatus(Permission permission, const char* key, PermissionStatus status)
{
    UserDefaults& defaults = UserDefaults::standard();
    if (status == PermissionStatus::notDetermined)
        defaults.remove(QString::fromLatin1(key));
    else
        defaults.set(QString::fromLatin1(key), PlistValue(permissionStatusName(status)));
    statuses_[permission] = status;
}

void PermissionsService::setFinderAutomationStatus(PermissionStatus status)
{
    setAutomationStatus(Permission::finderAutomation, finderAutomationStatusKey, status);
}

void PermissionsService::setSystemEventsAutomationStatus(PermissionStatus status)
{
    setAutomationStatus(Permission::systemEventsAutomation, systemEventsAutomationStatusKey, status);
}

std::optional<GrantMethod> PermissionsService::grantMethod(Permission permission) const
{
    if (status(permission) != PermissionStatus::granted)
        return std::nullopt;
    switch (permission) {
    case Permission::userFolders: return GrantMethod::fullDiskAccess;
    case Permission::finderAutomation:
    case Permission::systemEventsAutomation: return GrantMethod::automation;
    case Permission::accessibility: return GrantMethod::accessibility;
    case Permission::screenCapture: return GrantMethod::screenCapture;
    case Permission::location: return GrantMethod::location;
    }
    return std::nullopt;
}

const QList<Permission>& PermissionsService::allPermissions()
{
    static const QList<Permission> all {
        Permission::userFolders,
        Permission::finderAutomation,
        Permission::accessibility,
        Permission::systemEventsAutomation,
        Permission::screenCapture,
        Permission::location,
    };
    return all;
}

QString PermissionsService::rawValue(Permission permission)
{
    switch (permission) {
    case Permission::userFolders: return QStringLiteral("userFolders");
    case Permission::finderAutomation: return QStringLiteral("finderAutomation");
    case Permission::accessibility: return QStringLiteral("accessibility");
    case Permission::systemEventsAutomation: return QStringLiteral("systemEventsAutomation");
    case Permission::screenCapture: return QStringLiteral("screenCapture");
    case Permission::location: return QStringLiteral("location");
    }
    return {};
}

std::optional<Permission> PermissionsService::permissionFromRawValue(const QString& text)
{
    for (Permission permission : allPermissions())
        if (rawValue(permission) == text)
            return permission;
    return std::nullopt;
}

bool PermissionsService::isRequired(Permission permission)
{
    return permission == Permission::userFolders || permission == Permission::accessibility || permission == Permission::screenCapture;
}

PermissionStatus PermissionsService::status(Permission permission) const
{
    auto it = statuses_.find(permission);
    return it == statuses_.end() ? PermissionStatus::notDetermined : it->second;
}

QList<Permission> PermissionsService::missingPermissions() const
{
    QList<Permission> missing;
    for (Permission permission : allPermissions())
        if (status(permission) != PermissionStatus::granted)
            missing.append(permission);
    return missing;
}

QList<Permission> PermissionsService::missingRequiredPermissions() const
{
    QList<Permission> missing;
    for (Permission permission : allPermissions())
        if (isRequired(permission) && status(permission) != PermissionStatus::granted)
            missing.append(permission);
    return missing;
}

QList<Permission> PermissionsService::pendingPermissions() const
{
    const UserDefaults& defaults = UserDefaults::standard();
    // Entries that name no permission (or are no text) are ignored one by one.
    QStringList skipped;
    for (const PlistValue& entry : defaults.array(QString::fromLatin1(skippedPermissionsKey)).value_or(PlistValue::Array {}))
        if (auto text = entry.asString())
            skipped.append(*text);
    const bool onboardingCompleted = defaults.boolValue(QString::fromLatin1(initialOnboardingCompletedKey)).value_or(false);
    QList<Permission> pending;
    for (Permission permission : allPermissions()) {
        if (skipped.contains(rawValue(permission)))
            continue;
        const PermissionStatus current = status(permission);
        if (isRequired(permission) ? current != PermissionStatus::granted
                                   : !onboardingCompleted && current == PermissionStatus::notDetermined)
            pending.append(permission);
    }
    return pending;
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
