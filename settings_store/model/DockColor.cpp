/*
 * Converts a colour to and from a JSON object of three numbers; components pass through unclamped
 * both ways, and the reader carries the caller's path for its errors.
 */
#include "settings_store/model/DockColor.h"

#include "foundation/Json.h"

namespace palvo {

QJsonValue DockColor::toJson() const
{
    return JsonWriter().set(QStringLiteral("red"), red).set(QStringLiteral("green"), green).set(QStringLiteral("blue"), blue);
}

DockColor DockColor::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    return { reader.real(QStringLiteral("red")), reader.real(QStringLiteral("green")), reader.real(QStringLiteral("blue")) };
}

} // namespace palvo
