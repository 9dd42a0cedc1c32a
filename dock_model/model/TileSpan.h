#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace palvo {

// The width of a widget in dock tiles. Persisted as the JSON integer 1 to 4.
enum class TileSpan { one = 1, two = 2, three = 3, four = 4 };

inline constexpr std::array<TileSpan, 4> kAllTileSpans { TileSpan::one, TileSpan::two, TileSpan::three, TileSpan::four };

inline constexpr int rawValue(TileSpan span) { return static_cast<int>(span); }
// 1 to 4 give a span; every other integer (zero and negatives included) gives none.
std::optional<TileSpan> tileSpanFromRawValue(qint64 raw);

namespace json {
QJsonValue encodeTileSpan(TileSpan span);
// Throws JsonError for anything but the integers 1 to 4.
TileSpan decodeTileSpan(const QJsonValue& value, const QString& path);
} // namespace json

} // namespace palvo
