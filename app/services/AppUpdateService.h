#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QString>

#include <memory>
#include <optional>

namespace palvo {

class SoftwareUpdater;

// The software updater for the rest of the program: its four values published for the
// updates pane (each following the updater at all times), changes from the pane written
// back into the updater, the one background check at launch, and the check the user asks
// for ("Check for Updates…" in the menu and the pane). Without an updater on the platform
// nothing can be checked. Main thread only.
class AppUpdateService {
    PALVO_SHARED_INSTANCE(AppUpdateService)

public:
    ~AppUpdateService();

    const Published<bool>& canCheckForUpdates() const { return canCheckForUpdates_; }
    const Published<bool>& automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_; }
    const Published<bool>& automaticallyDownloadsUpdates() const { return automaticallyDownloadsUpdates_; }
    const Published<double>& updateCheckInterval() const { return updateCheckInterval_; }
    // Whether the updater downloads updates at all (the download setting does nothing
    // otherwise); false without an updater.
    bool downloadsUpdates() const;

    // The pane's bindings: store the value and, when it differs from the one before,
    // write it into the updater.
    void setAutomaticallyChecksForUpdates(bool checks);
    void setAutomaticallyDownloadsUpdates(bool downloads);
    void setUpdateCheckInterval(double seconds);

    // At launch: a background check when automatic checks are on and a check can start.
    void checkInBackgroundIfEnabled();
    // The user's check, with the updater's own answer shown.
    void checkForUpdates();

    // The intervals the pane offers, and the name of each ("Custom" for any other).
    static const QList<double>& updateIntervals();
    static QString intervalName(double seconds);

private:
    AppUpdateService();
    void pullFromUpdater();

    std::shared_ptr<SoftwareUpdater> updater_;
    Published<bool> canCheckForUpdates_ { false };
    Published<bool> automaticallyChecksForUpdates_ { false };
    Published<bool> automaticallyDownloadsUpdates_ { false };
    Published<double> updateCheckInterval_ { 86400 };
    Cancellable observation_;
};

} // namespace palvo
