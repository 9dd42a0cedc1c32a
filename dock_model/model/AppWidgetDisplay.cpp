/*
 * Converts an application tile's widget choice to and from a JSON object, leaving the kind and
 * span to their own codecs.
 */
#include "dock_model/model/AppWidgetDisplay.h"

#include "settings_store/model/JsonFields.h"

namespace palvo {

QJsonValue AppWidgetDisplay::toJson() const
{
    return JsonWriter()
        .set(QStringLiteral("bundleIdentifier"), bundleIdentifier)
        .set(QStringLiteral("kind"), kind.toJson())
        .set(QStringLiteral("span"), json::encodeTileSpan(span));
}

AppWidgetDisplay AppWidgetDisplay::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // The keys are read in separate statements so that the first bad one, in this order, is the
    // one reported.
    QString bundleIdentifier = reader.string(QStringLiteral("bundleIdentifier"));
    WidgetKind kind = json::decodeRequired(reader, QStringLiteral("kind"), WidgetKind::fromJson);
    const TileSpan span = json::decodeRequired(reader, QStringLiteral("span"), json::decodeTileSpan);
    return { std::move(bundleIdentifier), std::move(kind), span };
}

} // namespace palvo
