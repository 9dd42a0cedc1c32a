/*
 * Mirrors the platform's updater into published values and passes settings and check requests on
 * to it. The constructor copies the updater's state once and then again on each change it reports.
 * Setters publish the new value first and write it to the updater only if it differs, so the
 * report that follows finds nothing new and the exchange ends there. Without an updater the values
 * keep their defaults and checks do nothing.
 */
#include "app/services/AppUpdateService.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/SoftwareUpdater.h"

namespace palvo {

AppUpdateService::AppUpdateService()
    : updater_(Platform::find<SoftwareUpdater>())
{
    assertMainThread("AppUpdateService");
    if (!updater_)
        return;
    pullFromUpdater();
    // The handler captures `this`. observation_ is the last member declared, so it is destroyed
    // before the values the handler writes.
    observation_ = updater_->observeChanges([this] { pullFromUpdater(); });
}

AppUpdateService::~AppUpdateService() = default;

bool AppUpdateService::downloadsUpdates() const { return updater_ && updater_->downloadsUpdates(); }

void AppUpdateService::pullFromUpdater()
{
    // The updater reported these values itself: storing them writes nothing back.
    canCheckForUpdates_.setIfChanged(updater_->canCheckForUpdates());
    automaticallyChecksForUpdates_.setIfChanged(updater_->automaticallyChecksForUpdates());
    automaticallyDownloadsUpdates_.setIfChanged(updater_->automaticallyDownloadsUpdates());
    updateCheckInterval_.setIfChanged(updater_->updateCheckInterval());
}

void AppUpdateService::setAutomaticallyChecksForUpdates(bool checks)
{
    // Read before set() overwrites it; afterwards the comparison would find no change.
    const bool previous = automaticallyChecksForUpdates_.get();
    automaticallyChecksForUpdates_.set(checks);
    if (updater_ && checks != previous)
        updater_->setAutomaticallyChecksForUpdates(checks);
}

void AppUpdateService::setAutomaticallyDownloadsUpdates(bool downloads)
{
    const bool previous = automaticallyDownloadsUpdates_.get();
    automaticallyDownloadsUpdates_.set(downloads);
    if (updater_ && downloads != previous)
        updater_->setAutomaticallyDownloadsUpdates(downloads);
}

void AppUpdateService::setUpdateCheckInterval(double seconds)
{
    const double previous = updateCheckInterval_.get();
    updateCheckInterval_.set(seconds);
    // Both comparisons are false for NaN, so it is not passed to the updater.
    if (updater_ && (seconds < previous || seconds > previous))
        updater_->setUpdateCheckInterval(seconds);
}

void AppUpdateService::checkInBackgroundIfEnabled()
{
    // Decides from the published copies, so it follows what the pane shows.
    if (updater_ && automaticallyChecksForUpdates_.get() && canCheckForUpdates_.get())
        updater_->checkForUpdatesInBackground();
}

void AppUpdateService::checkForUpdates()
{
    if (updater_ && canCheckForUpdates_.get())
        updater_->checkForUpdates();
}

const QList<double>& AppUpdateService::updateIntervals()
{
    // The last entry is a twelfth of a 365.25-day year: 31557600 / 12 = 2629800 seconds. An
    // interval added here also needs a name in intervalName, or it shows as "Custom".
    static const QList<double> intervals { 3600, 86400, 604800, 2629800 };
    return intervals;
}

QString AppUpdateService::intervalName(double seconds)
{
    // Exact comparison works because these whole numbers are represented exactly in a double; 3601
    // is already "Custom".
    if (seconds == 3600)
        return QStringLiteral("Hourly");
    if (seconds == 86400)
        return QStringLiteral("Daily");
    if (seconds == 604800)
        return QStringLiteral("Weekly");
    if (seconds == 2629800)
        return QStringLiteral("Monthly");
    return QStringLiteral("Custom");
}

} // namespace palvo
