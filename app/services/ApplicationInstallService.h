#pragma once

#include "foundation/Shared.h"

#include <QString>

namespace palvo {

struct InstallOfferTexts;

// At launch, before anything else starts: when the application lies outside the
// Applications folders (on a Linux desktop: the installed prefixes), offers to install a
// copy, launches the copy and quits. A user who declines is not asked again while the
// application stays at the same path. With nothing to copy (an installed program, or no
// installation facility) it is in place and nothing is asked.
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
    void showMoveFailedAlert(const InstallOfferTexts& texts, const QString& informativeText);
};

} // namespace palvo
