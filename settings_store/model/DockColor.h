#pragma once

#include <QJsonValue>
#include <QString>

namespace palvo {

// An opaque RGB colour as the user picked it, in device RGB without alpha (an opacity,
// where a colour needs one, is a setting of its own). The record does not clamp.
struct DockColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    // Component by component; a NaN component never compares equal.
    bool operator==(const DockColor&) const = default;

    // {"red": r, "green": g, "blue": b}
    QJsonValue toJson() const;
    // All three numbers are required; throws JsonError otherwise.
    static DockColor fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
