/*
 * Converts tile widths to and from JSON integers, turning an integer that names no width into an
 * error.
 */
#include "dock_model/model/TileSpan.h"

#include "foundation/Json.h"

namespace palvo {

std::optional<TileSpan> tileSpanFromRawValue(qint64 raw)
{
    // Checked before the cast, which would otherwise turn 0 or 5 into a TileSpan without a name.
    if (raw < 1 || raw > 4)
        return std::nullopt;
    return static_cast<TileSpan>(raw);
}

namespace json {

QJsonValue encodeTileSpan(TileSpan span) { return rawValue(span); }

TileSpan decodeTileSpan(const QJsonValue& value, const QString& path)
{
    const qint64 raw = toInteger(value, path);
    if (auto span = tileSpanFromRawValue(raw))
        return *span;
    throw JsonError(path, QStringLiteral("Cannot initialize TileSpan from invalid Int value %1").arg(raw));
}

} // namespace json

} // namespace palvo
