/*
 * Looks the pane up from its identifier on each read, so title, symbol and badge colour follow
 * paneID without being stored; an unknown identifier gives empty texts and a gray badge.
 */
#include "settings_window/PlaceholderPaneModel.h"

#include "foundation/Localization.h"
#include "settings_window/SettingsPane.h"

namespace palvo {

void PlaceholderPaneModel::setPaneID(const QString& paneID)
{
    if (paneID == paneID_)
        return;
    paneID_ = paneID;
    emit paneChanged();
}

QString PlaceholderPaneModel::title() const
{
    const auto pane = settingsPaneFromRawValue(paneID_);
    // The qualifier is needed because the member title() hides the free function here.
    return pane ? palvo::title(*pane) : QString();
}

QString PlaceholderPaneModel::symbol() const
{
    const auto pane = settingsPaneFromRawValue(paneID_);
    return pane ? symbolName(*pane) : QString();
}

QColor PlaceholderPaneModel::fill() const
{
    const auto pane = settingsPaneFromRawValue(paneID_);
    return pane ? badgeColor(paneInfo(*pane).color, false) : QColor(Qt::gray);
}

QString PlaceholderPaneModel::message() const
{
    return localized("These settings cannot be changed here yet.");
}

} // namespace palvo
