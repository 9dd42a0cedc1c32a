#pragma once

#include "foundation/Shared.h"

#include <QString>

namespace palvo {

// At launch, before anything else starts: when the application bundle lies outside the
// Applications folders, offers to copy it there, launches the copy and quits. A user who
// declines is not asked again while the bundle stays at the same path. Without a movable
// bundle (this desktop's program runs from its build or install folder) it is in place
// and nothing is asked.
class ApplicationInstallService {
    PALVO_SHARED_INSTANCE(ApplicationInstallService)

public:
    static constexpr const char* promptDeferralKey = "palvo.applicationInstallPromptDeferredPath";

    // True when a copy in an Applications folder is being launched and the application
    // is terminating (the caller stops its own start-up); false in every other case.
    bool offerToMoveIfNeeded();

    // The bundle lies below one of the Applications folders (at any depth).
    bool isInstalledInApplications(const QString& bundlePath) const;

private:
    ApplicationInstallService();
    bool moveToApplications(const QString& source);
    QString writableApplicationsFolder() const;
    void showMoveFailedAlert(const QString& informativeText);
};

} // namespace palvo
