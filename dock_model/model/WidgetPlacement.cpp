/*
 * Gives a placed widget its identity and converts it to and from a JSON object, using the codecs
 * of its kind and span.
 */
#include "dock_model/model/WidgetPlacement.h"

#include "settings_store/model/JsonFields.h"

namespace palvo {

// The span is not part of the id, so resizing a widget keeps it. The format is the same as
// WidgetRegistration::id(), so a placement and its catalogue entry have equal ids.
QString WidgetPlacement::id() const { return ownerBundleIdentifier + QLatin1Char(':') + widgetKindRawValue(kind); }

QJsonValue WidgetPlacement::toJson() const
{
    return JsonWriter()
        .set(QStringLiteral("kind"), kind.toJson())
        .set(QStringLiteral("ownerBundleIdentifier"), ownerBundleIdentifier)
        .set(QStringLiteral("span"), json::encodeTileSpan(span));
}

WidgetPlacement WidgetPlacement::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    WidgetKind kind = json::decodeRequired(reader, QStringLiteral("kind"), WidgetKind::fromJson);
    QString owner = reader.string(QStringLiteral("ownerBundleIdentifier"));
    const TileSpan span = json::decodeRequired(reader, QStringLiteral("span"), json::decodeTileSpan);
    return { std::move(kind), std::move(owner), span };
}

} // namespace palvo
