#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/PrivacyPermissions.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

namespace palvo {

// How a granted permission was granted.
enum class GrantMethod { fullDiskAccess, automation, accessibility, screenCapture, location };

// The one permission state of the process. It publishes the Accessibility and screen
// capture statuses as the platform reports them (a subscriber receives the current
// value at once and every later one), tells `statusesChanged` subscribers after any
// status changed, asks the system for a permission, and shows the alert that asks the
// user to allow a missing permission. The automation code records what its scripts
// proved about the user's consent; the rest of the program only reads it.
//
// Statuses come from the platform's record of what the user allowed (`PrivacyPermissions`):
// the simulated desktop keeps one per permission, a Linux session grants everything it
// has no counterpart for. Finder and System Events automation read the outcome the
// scripts stored first; Location asks the location authority when one is installed.
class PermissionsService {
    PALVO_SHARED_INSTANCE(PermissionsService)

public:
    ~PermissionsService();

    const Published<PermissionStatus>& accessibility() const { return accessibility_; }
    const Published<PermissionStatus>& screenCapture() const { return screenCapture_; }

    bool isAccessibilityGranted() const { return accessibility_.get() == PermissionStatus::granted; }
    bool isScreenCaptureGranted() const { return screenCapture_.get() == PermissionStatus::granted; }

    // Told (with nothing) after any status changed, on the main thread.
    Publisher<int> statusesChanged() const { return statusesChanged_.publisher(); }

    // Reads every status again, in this order: user folders (the Full Disk Access
    // probe), Finder automation, Accessibility, System Events automation, screen
    // capture, location. Publishes only what changed.
    void refreshAllStatuses();
    // The same, under its older name.
    void refresh() { refreshAllStatuses(); }
    // Full Disk Access as the platform reports it. There is no folder to list on this
    // desktop: a probe of one particular folder would read "denied" forever wherever
    // that folder does not exist.
    static bool probeFullDiskAccess();
    void refreshUserFoldersStatus(bool probeSucceeded);
    void refreshFinderAutomationStatus();
    void refreshSystemEventsAutomationStatus();
    // Asks the Accessibility interface, without prompting, whether this process is
    // trusted, and publishes the answer as granted or denied.
    void refreshAccessibilityStatus();
    void refreshScreenCaptureStatus();
    // The location authority's authorization (0 not determined, 1 restricted, 2 denied,
    // 3 always, 4 when in use) mapped to a status; the platform's status without one.
    void refreshLocationStatus();

    // ---- Asking the system ----
    using RequestCompletion = std::function<void(bool granted)>;
    // Who asks for a permission the service cannot ask for itself (the automation code's
    // probes, the weather service's location request). Installed by the application.
    using Requester = std::function<void(RequestCompletion)>;
    void setRequester(Permission permission, Requester requester);
    // The weather service's location authorization, read by `refreshLocationStatus`.
    void setLocationAuthorization(std::function<int()> authorization);
    // Asks the system for the permission; `completion` (on the main thread, maybe at
    // once) receives whether it is granted now. Full Disk Access has no prompt: false at
    // once. Accessibility prompts and refreshes; screen capture requests and refreshes;
    // the automation permissions and Location go to their requester (without one, the
    // platform's request). Several requests may be in flight.
    void request(Permission permission, RequestCompletion completion = {});
    // Adds the permission's raw value to the skipped list once.
    void markSkipped(Permission permission);
    // Opens the permission's page of the system's privacy settings.
    static void openSystemSettings(Permission permission);

    // ---- Automation of Finder and System Events ----
    // No platform keeps these: the outcome of the last automation script is stored as
    // "granted" or "denied" under these keys (absent: not determined).
    static constexpr const char* finderAutomationStatusKey = "palvo.finderAutomationStatus";
    static constexpr const char* systemEventsAutomationStatusKey = "palvo.systemEventsAutomationStatus";
    // Records what an automation script proved; notDetermined forgets the outcome.
    void setFinderAutomationStatus(PermissionStatus status);
    void setSystemEventsAutomationStatus(PermissionStatus status);
    // How a granted permission was granted; none while it is not granted.
    std::optional<GrantMethod> grantMethod(Permission permission) const;

    // ---- The six permissions and what the onboarding still needs ----

    static constexpr const char* initialOnboardingCompletedKey = "palvo.initialOnboardingCompleted";
    // The raw values of the permissions the user skipped during onboarding.
    static constexpr const char* skippedPermissionsKey = "palvo.skippedPermissions";

    // Every permission in its fixed order (the order of every list below).
    static const QList<Permission>& allPermissions();
    // "userFolders", "finderAutomation", ... ; none for any other text.
    static QString rawValue(Permission permission);
    static std::optional<Permission> permissionFromRawValue(const QString& text);
    // Full Disk Access, Accessibility and Screen Recording; the other three are optional.
    static bool isRequired(Permission permission);

    // A permission's status as of the last refresh.
    PermissionStatus status(Permission permission) const;
    // Every permission that is not granted.
    QList<Permission> missingPermissions() const;
    // The required permissions that are not granted (skipped ones included).
    QList<Permission> missingRequiredPermissions() const;
    // What the onboarding window must still show: no skipped permission; a required one
    // until it is granted; an optional one only while it is not determined and the first
    // onboarding has not been completed.
    QList<Permission> pendingPermissions() const;

    // Runs the modal alert "<name> is required" / "Allow Palvo in Privacy & Security so
    // it can perform <reason in lower case>." with "Open System Settings" (opens the
    // permission's privacy pane) and "Cancel", in this desktop's names; only "OK" where
    // there is no settings app to open. Returns when the user answered.
    void showPermissionRequiredAlert(Permission permission, const QString& reason);

    // ---- This desktop's settings ----
    // Whether anybody on this desktop decides on the permission. Where nobody does, its
    // status is simply what Palvo may do, and nothing the user could change.
    static bool asksUser(Permission permission);
    // "Open System Settings" in this desktop's names; none where it has no settings app.
    static std::optional<QString> settingsButtonTitle();
    // An alert's buttons that offer the settings: the settings button and "Cancel", or
    // "OK" alone without a settings app; `opensSettings` tells whether an answer chose it.
    static QStringList settingsAlertButtons();
    static bool opensSettings(int answer);

    // The permission's name as the alert shows it ("Accessibility", "Screen Recording").
    static QString displayName(Permission permission);
    // What the permission is for, as the onboarding and the pane show it.
    static QString explanation(Permission permission);
    // The System Settings pane of the permission.
    static QUrl privacyPaneURL(Permission permission);

private:
    PermissionsService();
    void setAutomationStatus(Permission permission, const char* key, PermissionStatus status);
    static PermissionStatus storedAutomationStatus(const char* key);
    void publish(Permission permission, PermissionStatus status);
    void refreshAutomationStatus(Permission permission, const char* key);
    void platformRequest(Permission permission, RequestCompletion completion);

    std::map<Permission, Requester> requesters_;
    std::function<int()> locationAuthorization_;
    PassthroughSubject<int> statusesChanged_;

    Published<PermissionStatus> accessibility_ { PermissionStatus::notDetermined };
    Published<PermissionStatus> screenCapture_ { PermissionStatus::notDetermined };
    std::map<Permission, PermissionStatus> statuses_;
    Cancellable platformObservation_;
};

} // namespace palvo
