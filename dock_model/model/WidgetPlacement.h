#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"

#include <QJsonValue>
#include <QString>

namespace palvo {

// A widget placed in the dock, as kept in the settings store and in every profile.
struct WidgetPlacement {
    WidgetKind kind;
    QString ownerBundleIdentifier;
    TileSpan span = TileSpan::one;

    // The owner, ":" and the kind's coded string.
    QString id() const;

    bool operator==(const WidgetPlacement&) const = default;

    // One object with exactly the keys "kind", "ownerBundleIdentifier" and "span".
    QJsonValue toJson() const;
    // Throws JsonError naming the first failing key ("kind", "ownerBundleIdentifier", "span").
    static WidgetPlacement fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
