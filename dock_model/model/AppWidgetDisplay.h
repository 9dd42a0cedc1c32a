#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"

#include <QJsonValue>
#include <QString>

namespace palvo {

// An application tile that shows a widget in place of its icon, as kept in the
// settings store and in every profile.
struct AppWidgetDisplay {
    QString bundleIdentifier;
    WidgetKind kind;
    TileSpan span = TileSpan::one;

    const QString& id() const { return bundleIdentifier; }

    bool operator==(const AppWidgetDisplay&) const = default;

    // One object with exactly the keys "bundleIdentifier", "kind" and "span".
    QJsonValue toJson() const;
    // Throws JsonError naming the first failing key ("bundleIdentifier", "kind", "span").
    static AppWidgetDisplay fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
