#pragma once

#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/ProfileTrigger.h"
#include "dock_model/model/WidgetPlacement.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace palvo {

// One named dock layout: the five lists the settings store takes over when the profile
// becomes active, and the triggers that make it active by itself.
struct DockProfile {
    QString id;
    QString name;
    QString symbolName;
    QDateTime dateCreated;
    std::vector<PinnedTileItem> pinnedItems;
    std::vector<TrailingTileItem> trailingItems;
    std::vector<WidgetPlacement> widgetPlacements;
    std::vector<AppWidgetDisplay> appWidgetDisplays;
    QStringList hiddenAppBundleIdentifiers;
    std::vector<ProfileTrigger> triggers;

    // All ten fields; the creation date as an instant.
    bool operator==(const DockProfile&) const = default;

    // All ten keys, "triggers" even when empty; "dateCreated" as seconds since 2001.
    QJsonValue toJson() const;
    // Every key but "triggers" is required (a missing or null "triggers" is empty); one
    // bad element fails the profile, naming the first failing key.
    static DockProfile fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
