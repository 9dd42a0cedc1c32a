#include "settings_store/SettingsNavigator.h"

#include "foundation/Log.h"

namespace palvo {

bool SettingsNavigator::showSettingsWindow()
{
    if (!presenter_) {
        Logger(QStringLiteral("SettingsNavigator")).info(QStringLiteral("No settings window to show"));
        return false;
    }
    // A copy: the presenter may replace itself while it runs.
    const auto presenter = presenter_;
    presenter();
    return true;
}

bool SettingsNavigator::showSettingsWindow(const QString& paneID)
{
    pendingPaneID.set(paneID);
    return showSettingsWindow();
}

} // namespace palvo
