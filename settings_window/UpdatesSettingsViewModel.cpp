/*
 * Presents the shared AppUpdateService to the settings pane without keeping a copy of its values:
 * getters read the service, setters write to it, and one changed signal tells QML to read the
 * properties bound to it again. That signal follows four values observed from construction on, so
 * a change made elsewhere reaches the pane too. Intervals cross to the pane as positions in the
 * service's own list.
 */
#include "settings_window/UpdatesSettingsViewModel.h"

#include "app/services/AppUpdateService.h"
#include "foundation/Localization.h"

namespace palvo {

UpdatesSettingsViewModel::UpdatesSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    // The callbacks capture a bare this, so the subscriptions must not outlive the model; that is
    // why they are kept in its member observations_.
    AppUpdateService& service = AppUpdateService::shared();
    service.canCheckForUpdates().sink([this](bool) { emit changed(); }).storeIn(observations_);
    service.automaticallyChecksForUpdates().sink([this](bool) { emit changed(); }).storeIn(observations_);
    service.automaticallyDownloadsUpdates().sink([this](bool) { emit changed(); }).storeIn(observations_);
    service.updateCheckInterval().sink([this](double) { emit changed(); }).storeIn(observations_);
}

bool UpdatesSettingsViewModel::canCheckForUpdates() const { return AppUpdateService::shared().canCheckForUpdates().get(); }
bool UpdatesSettingsViewModel::automaticallyChecksForUpdates() const { return AppUpdateService::shared().automaticallyChecksForUpdates().get(); }
void UpdatesSettingsViewModel::setAutomaticallyChecksForUpdates(bool checks) { AppUpdateService::shared().setAutomaticallyChecksForUpdates(checks); }
bool UpdatesSettingsViewModel::automaticallyDownloadsUpdates() const { return AppUpdateService::shared().automaticallyDownloadsUpdates().get(); }
void UpdatesSettingsViewModel::setAutomaticallyDownloadsUpdates(bool downloads) { AppUpdateService::shared().setAutomaticallyDownloadsUpdates(downloads); }

// Of the two conditions only the automatic checks are observed; whether the updater downloads is
// taken as fixed for the run, as the CONSTANT downloadsNote also assumes.
bool UpdatesSettingsViewModel::downloadsEnabled() const { return automaticallyChecksForUpdates() && AppUpdateService::shared().downloadsUpdates(); }

QString UpdatesSettingsViewModel::downloadsNote() const
{
    if (AppUpdateService::shared().downloadsUpdates())
        return {};
    return localized("Palvo only tells you where to get a new release here; it never downloads or installs one, so this setting has no effect.");
}

QStringList UpdatesSettingsViewModel::intervalNames() const
{
    QStringList names;
    // Keeps the order of updateIntervals(), so a position in this list is the index that
    // intervalIndex and setIntervalIndex use.
    for (double interval : AppUpdateService::updateIntervals())
        names << AppUpdateService::intervalName(interval);
    return names;
}

int UpdatesSettingsViewModel::intervalIndex() const
{
    // The match is exact, so a stored interval that differs even slightly from a listed one gives
    // -1.
    return int(AppUpdateService::updateIntervals().indexOf(AppUpdateService::shared().updateCheckInterval().get()));
}

void UpdatesSettingsViewModel::setIntervalIndex(int index)
{
    const auto& intervals = AppUpdateService::updateIntervals();
    // Ignoring -1 means that writing back the index of an unlisted interval leaves that interval
    // in place.
    if (index >= 0 && index < intervals.size())
        AppUpdateService::shared().setUpdateCheckInterval(intervals.at(index));
}

QString UpdatesSettingsViewModel::intervalName() const
{
    return AppUpdateService::intervalName(AppUpdateService::shared().updateCheckInterval().get());
}

QString UpdatesSettingsViewModel::note() const
{
    return localized("Palvo can periodically check its update server for new releases and tell you where to get them. These update preferences are stored with Palvo's other settings.");
}

void UpdatesSettingsViewModel::checkForUpdates() { AppUpdateService::shared().checkForUpdates(); }

} // namespace palvo
