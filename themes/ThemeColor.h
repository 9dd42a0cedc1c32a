#pragma once

#include "settings_store/model/SymbolicColor.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace palvo {

// The system colour a theme names: the name lower-cased as a whole ("systemBlue",
// "SYSTEMBLUE"), nothing else done to it; none when it matches no entry.
std::optional<SystemColor> namedThemeColor(const QString& name);

// A theme's colour: a system colour by name and/or device-RGB components (no alpha).
struct ThemeColor {
    std::optional<double> r;
    std::optional<double> g;
    std::optional<double> b;
    std::optional<QString> name;

    // A known name wins; else all three components give an opaque device-RGB colour;
    // else the colour is worth nothing.
    std::optional<SymbolicColor> resolved() const;

    bool operator==(const ThemeColor&) const = default;
    QJsonValue toJson() const;
    static ThemeColor fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
