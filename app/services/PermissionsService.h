#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/PrivacyPermissions.h"

#include <QString>
#include <QUrl>

namespace palvo {

// The one permission state of the process. It publishes the Accessibility and screen
// capture statuses as the platform reports them (a subscriber receives the current
// value at once and every later one) and shows the alert that asks the user to allow a
// missing permission. The rest of the program reads it and never changes it.
class PermissionsService {
    PALVO_SHARED_INSTANCE(PermissionsService)

public:
    ~PermissionsService();

    const Published<PermissionStatus>& accessibility() const { return accessibility_; }
    const Published<PermissionStatus>& screenCapture() const { return screenCapture_; }

    bool isAccessibilityGranted() const { return accessibility_.get() == PermissionStatus::granted; }
    bool isScreenCaptureGranted() const { return screenCapture_.get() == PermissionStatus::granted; }

    // Reads every status again from the platform; publishes only what changed.
    void refresh();

    // Runs the modal alert "<name> is required" / "Allow Palvo in Privacy & Security so
    // it can perform <reason in lower case>." with "Open System Settings" (opens the
    // permission's privacy pane) and "Cancel". Returns when the user answered.
    void showPermissionRequiredAlert(Permission permission, const QString& reason);

    // The permission's name as the alert shows it ("Accessibility", "Screen Recording").
    static QString displayName(Permission permission);
    // The System Settings pane of the permission.
    static QUrl privacyPaneURL(Permission permission);

private:
    PermissionsService();

    Published<PermissionStatus> accessibility_ { PermissionStatus::notDetermined };
    Published<PermissionStatus> screenCapture_ { PermissionStatus::notDetermined };
    Cancellable platformObservation_;
};

} // namespace palvo
