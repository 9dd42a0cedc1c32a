/*
 * Holds the last known status of each permission in one map and passes every new reading through
 * `publish`, which updates the map and sends the change signals. The refresh methods take their
 * readings from the platform, from outcomes stored in the user defaults, or from an installed
 * location callback. `request` asks the platform or an installed requester and hands the answer to
 * the caller's completion. The missing and pending lists are computed from the map without asking
 * the system, so they are as fresh as the last reading. Static helpers turn a permission into its
 * stored name, its texts and its settings page.
 */
#include "app/services/PermissionsService.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace palvo {

PermissionsService::PermissionsService()
{
    assertMainThread("PermissionsService");
    // Retired keys of earlier versions.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.remove(QStringLiteral("palvo.dockPlistBookmark"));
    defaults.remove(QStringLiteral("palvo.userFoldersBookmark"));
    refreshAllStatuses();
    // The callback captures `this`. `platformObservation_` is the last member declared, so it is
    // destroyed first, while the map and the publishers the callback writes to still exist.
    if (auto permissions = Platform::find<PrivacyPermissions>())
        platformObservation_ = permissions->observeChanges([this] { refreshAllStatuses(); });
}

PermissionsService::~PermissionsService() = default;

void PermissionsService::publish(Permission permission, PermissionStatus status)
{
    auto it = statuses_.find(permission);
    // Compared before the map is overwritten. A permission without an entry counts as changed, so
    // even a first reading of notDetermined sends a signal, although `status` gave the same answer
    // before.
    const bool changed = it == statuses_.end() || it->second != status;
    statuses_[permission] = status;
    // The map already holds the new status here, so a subscriber of either published value that
    // calls `status` in response sees the same value it was told.
    if (permission == Permission::accessibility)
        accessibility_.setIfChanged(status);
    if (permission == Permission::screenCapture)
        screenCapture_.setIfChanged(status);
    if (changed)
        statusesChanged_.send(0);
}

void PermissionsService::refreshAllStatuses()
{
    // Each step publishes on its own, so one pass can send up to six change signals. A subscriber
    // told early in the pass may still read the previous status of a permission that is refreshed
    // later.
    refreshUserFoldersStatus(probeFullDiskAccess());
    refreshFinderAutomationStatus();
    refreshAccessibilityStatus();
    refreshSystemEventsAutomationStatus();
    refreshScreenCaptureStatus();
    refreshLocationStatus();
}

bool PermissionsService::probeFullDiskAccess()
{
    auto permissions = Platform::find<PrivacyPermissions>();
    // Without a privacy interface this is false, and so is a status of notDetermined.
    // `refreshUserFoldersStatus` then records denied for both.
    return permissions && permissions->status(Permission::userFolders) == PermissionStatus::granted;
}

void PermissionsService::refreshUserFoldersStatus(bool probeSucceeded)
{
    publish(Permission::userFolders, probeSucceeded ? PermissionStatus::granted : PermissionStatus::denied);
}

void PermissionsService::refreshAutomationStatus(Permission permission, const char* key)
{
    // A recorded outcome is what the scripts proved; without one, the platform's record.
    PermissionStatus status = storedAutomationStatus(key);
    // The platform is asked only when nothing is stored. With "denied" stored and the platform
    // reporting granted, denied is published; with nothing stored and no platform interface, the
    // status stays notDetermined.
    if (status == PermissionStatus::notDetermined)
        if (auto permissions = Platform::find<PrivacyPermissions>())
            status = permissions->status(permission);
    publish(permission, status);
}

void PermissionsService::refreshFinderAutomationStatus()
{
    refreshAutomationStatus(Permission::finderAutomation, finderAutomationStatusKey);
}

void PermissionsService::refreshSystemEventsAutomationStatus()
{
    refreshAutomationStatus(Permission::systemEventsAutomation, systemEventsAutomationStatusKey);
}

void PermissionsService::refreshAccessibilityStatus()
{
    auto accessibility = Platform::find<Accessibility>();
    // Without the interface nothing is published and the map keeps what it had. If that is no
    // entry at all, `status` answers notDetermined and the permission still counts as missing.
    if (!accessibility)
        return;
    publish(Permission::accessibility, accessibility->isProcessTrusted() ? PermissionStatus::granted : PermissionStatus::denied);
}

void PermissionsService::refreshScreenCaptureStatus()
{
    auto permissions = Platform::find<PrivacyPermissions>();
    if (!permissions)
        return;
    // Everything but granted becomes denied, so notDetermined is lost here, as it is for user
    // folders and Accessibility. `pendingPermissions` is not affected, because it only asks of
    // these three required permissions whether they are granted.
    publish(Permission::screenCapture,
        permissions->status(Permission::screenCapture) == PermissionStatus::granted ? PermissionStatus::granted : PermissionStatus::denied);
}

void PermissionsService::refreshLocationStatus()
{
    if (locationAuthorization_) {
        const int authorization = locationAuthorization_();
        // Tested from the top: 3 and 4 give granted, 0 gives notDetermined, and what is left, such
        // as 1 or 2, gives denied.
        publish(Permission::location, authorization >= 3 ? PermissionStatus::granted
                : authorization == 0                     ? PermissionStatus::notDetermined
                                                         : PermissionStatus::denied);
        // An installed callback is the only source; going on would let the platform's record
        // overwrite its answer.
        return;
    }
    if (auto permissions = Platform::find<PrivacyPermissions>())
        publish(Permission::location, permissions->status(Permission::location));
}

void PermissionsService::setRequester(Permission permission, Requester requester)
{
    // An empty requester removes the entry instead of being stored, because calling an empty
    // `std::function` throws. `request` then finds no entry and falls back to the platform.
    if (requester)
        requesters_[permission] = std::move(requester);
    else
        requesters_.erase(permission);
}

void PermissionsService::setLocationAuthorization(std::function<int()> authorization)
{
    // Installing the callback publishes nothing; its answer counts from the next
    // `refreshLocationStatus`. An empty function brings back the platform's status.
    locationAuthorization_ = std::move(authorization);
}

void PermissionsService::platformRequest(Permission permission, RequestCompletion completion)
{
    auto permissions = Platform::find<PrivacyPermissions>();
    // A missing interface counts as a refusal, so the completion is still called, with false.
    const bool granted = permissions && permissions->request(permission);
    if (completion)
        completion(granted);
}

void PermissionsService::request(Permission permission, RequestCompletion completion)
{
    assertMainThread("PermissionsService::request");
    switch (permission) {
    case Permission::userFolders:
        // No prompt exists; callers send the user to the system's settings instead.
        if (completion)
            completion(false);
        return;
    case Permission::accessibility: {
        auto accessibility = Platform::find<Accessibility>();
        const bool trusted = accessibility && accessibility->isProcessTrustedPrompting();
        // Refreshed before the completion runs, so a caller that reads the status there finds the
        // new one. The completion gets the prompting call's answer, while the published status
        // comes from the separate check without a prompt.
        refreshAccessibilityStatus();
        if (completion)
            completion(trusted);
        return;
    }
    case Permission::screenCapture:
        platformRequest(permission, [this, completion](bool granted) {
            refreshScreenCaptureStatus();
            if (completion)
                completion(granted);
        });
        return;
    case Permission::finderAutomation:
    case Permission::systemEventsAutomation:
    case Permission::location:
        // These three leave the switch for the shared code below, where an installed requester
        // takes precedence over the platform.
        break;
    }
    // The requester's answer goes to the caller without being published here. The status changes
    // only when a setter such as `setFinderAutomationStatus` or a refresh records the outcome.
    if (auto it = requesters_.find(permission); it != requesters_.end()) {
        // A requester always answers; a caller may not want the answer.
        it->second([completion = std::move(completion)](bool granted) {
            if (completion)
                completion(granted);
        });
        // Returning here keeps the platform from being asked a second time for the same request.
        return;
    }
    platformRequest(permission, [this, permission, completion](bool granted) {
        // What the platform answered stands in for what a script would have proved.
        if (permission == Permission::finderAutomation)
            refreshFinderAutomationStatus();
        else if (permission == Permission::systemEventsAutomation)
            refreshSystemEventsAutomationStatus();
        if (completion)
            completion(granted);
    });
}

void PermissionsService::markSkipped(Permission permission)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QString::fromLatin1(skippedPermissionsKey);
    PlistValue::Array skipped = defaults.array(key).value_or(PlistValue::Array {});
    const QString raw = rawValue(permission);
    // An entry that is no text never equals `raw`, so it does not stop the search and stays in the
    // list when it is written back. If the name is already there, nothing is written.
    for (const PlistValue& entry : skipped)
        if (entry.asString() == raw)
            return;
    skipped.push_back(PlistValue(raw));
    // Skipping leaves the status map alone, so no change signal follows. `pendingPermissions`
    // reads this list afresh on each call and leaves the permission out from then on.
    defaults.set(key, PlistValue(std::move(skipped)));
}

void PermissionsService::openSystemSettings(Permission permission)
{
    if (auto workspace = Platform::find<Workspace>())
        workspace->openURL(privacyPaneURL(permission));
}

PermissionStatus PermissionsService::storedAutomationStatus(const char* key)
{
    const auto text = UserDefaults::standard().string(QString::fromLatin1(key));
    // The match is exact: a missing key or any other text, "Granted" for example, ends as
    // notDetermined, which makes `refreshAutomationStatus` ask the platform.
    if (text == QStringLiteral("granted"))
        return PermissionStatus::granted;
    if (text == QStringLiteral("denied"))
        return PermissionStatus::denied;
    return PermissionStatus::notDetermined;
}

void PermissionsService::setAutomationStatus(Permission permission, const char* key, PermissionStatus status)
{
    UserDefaults& defaults = UserDefaults::standard();
    // The text written must be one that `storedAutomationStatus` recognizes, or the outcome would
    // read back as notDetermined. With the key removed, the next refresh takes the platform's
    // record again.
    if (status == PermissionStatus::notDetermined)
        defaults.remove(QString::fromLatin1(key));
    else
        defaults.set(QString::fromLatin1(key), PlistValue(permissionStatusName(status)));
    // Published after the defaults are updated, so a subscriber that starts a refresh in response
    // reads this outcome and not the previous one.
    publish(permission, status);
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
    // Checks the status in the map, so a permission granted since the last reading has no grant
    // method until it is refreshed.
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
    // Kept by hand beside the enum. A permission left out here would appear in no missing or
    // pending list, and `permissionFromRawValue` would not find it.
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
    // These texts are saved in the skipped list. Changing one would leave older entries matching
    // nothing, and a permission the user had skipped could become pending again.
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
    // Searching through `rawValue` keeps the two directions in step without a second table.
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
    // No entry means the permission was never published. It reads as notDetermined and so counts
    // as missing in the lists below.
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
    // A flag that was never stored counts as false, so optional permissions are offered until the
    // onboarding is recorded as completed.
    const bool onboardingCompleted = defaults.boolValue(QString::fromLatin1(initialOnboardingCompletedKey)).value_or(false);
    QList<Permission> pending;
    for (Permission permission : allPermissions()) {
        // Tested before the status, so skipping hides even a required permission here, while
        // `missingRequiredPermissions` goes on listing it.
        if (skipped.contains(rawValue(permission)))
            continue;
        const PermissionStatus current = status(permission);
        // A denied Accessibility is pending even after the onboarding, since only granted ends it.
        // A denied Location is not pending at all, and an undetermined one only until the
        // onboarding is completed.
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
        return desktopText("Full Disk Access");
    case Permission::finderAutomation:
        return desktopText("Automation ({fileManager})");
    case Permission::accessibility:
        return desktopText("Accessibility");
    case Permission::systemEventsAutomation:
        return desktopText("Automation (System Events)");
    case Permission::screenCapture:
        return desktopText("Screen Recording");
    case Permission::location:
        return desktopText("Location");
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
    // Both automation permissions lead to the same page.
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
    // The anchor goes after the question mark, so Finder automation ends in "?Privacy_Automation".
    // A value that matches no case would leave the anchor empty and name no page.
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor);
}

void PermissionsService::showPermissionRequiredAlert(Permission permission, const QString& reason)
{
    Alert alert;
    alert.messageText = displayName(permission) + localized(" is required");
    // The reason becomes the end of the sentence: "Show Previews" turns into "show previews." and
    // so should be passed without a full stop of its own.
    alert.informativeText = desktopText("Allow Palvo in {privacySettings} so it can perform ") + reason.toLower() + QLatin1Char('.');
    alert.buttons = settingsAlertButtons();
    alert.style = AlertStyle::informational;
    // Captures the permission by value and not `this`; the two functions it calls are static and
    // need no instance.
    presentAlert(std::move(alert), [permission](int answer) {
        if (opensSettings(answer))
            openSystemSettings(permission);
    });
}

bool PermissionsService::asksUser(Permission permission)
{
    auto permissions = Platform::find<PrivacyPermissions>();
    // Without a privacy interface the answer is true, as if the user did decide, although
    // `probeFullDiskAccess` treats the same absence as not granted.
    return !permissions || permissions->asksUser(permission);
}

std::optional<QString> PermissionsService::settingsButtonTitle()
{
    if (!desktopNames()->settingsApp())
        return std::nullopt;
    return desktopText("Open {settingsApp}");
}

QStringList PermissionsService::settingsAlertButtons()
{
    // The settings button has to stay first, because `opensSettings` recognizes it by answer 0.
    if (const auto open = settingsButtonTitle())
        return { *open, localized("Cancel") };
    return { localized("OK") };
}

// Answer 0 is also the lone "OK" on a desktop without a settings app, so the index alone is not
// enough; the second test makes that answer false.
bool PermissionsService::opensSettings(int answer) { return answer == 0 && settingsButtonTitle().has_value(); }

QString PermissionsService::explanation(Permission permission)
{
    switch (permission) {
    case Permission::userFolders:
        return desktopText("Grant Full Disk Access so Palvo can preview recent items from folders pinned to the Dock, including protected locations like Downloads, Documents, and Desktop. No data leaves your Mac.");
    case Permission::finderAutomation:
        return desktopText("Palvo uses Finder automation for reveal-in-Finder, open-folder, and Trash actions. macOS grants this separately from Full Disk Access, and you can request it here without waiting for the first Finder action to fail.");
    case Permission::accessibility:
        return desktopText("Accessibility access lets Palvo click menu bar items for curated menuClick actions, inspect app windows for Dock-like reopen behavior and window menus, and restore minimized windows beside the Trash. These actions are slower and more fragile than built-in actions, so Palvo requests this only when needed.");
    case Permission::systemEventsAutomation:
        return desktopText("Palvo uses System Events automation for curated menuClick actions. Requesting it here lets Palvo click supported app menus without waiting for the first action to trigger a macOS prompt. Menu-click actions still require Accessibility too.");
    case Permission::screenCapture:
        return desktopText("Grant Screen Recording so Palvo can show thumbnail previews for minimized windows. Palvo only captures the minimized window itself for its dock tile, and nothing leaves your Mac. macOS may require quitting and reopening Palvo after you allow this.");
    case Permission::location:
        return desktopText("Grant location access so Palvo can show local weather in the Weather widget. Your location is used on-device to fetch the forecast and is not stored by Palvo.");
    }
    // A value that matches no case gives an empty text rather than a failure, as in `displayName`
    // and `rawValue`.
    return {};
}

} // namespace palvo
