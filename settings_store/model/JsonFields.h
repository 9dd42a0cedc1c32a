#pragma once

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

namespace palvo::json {

// Field helpers for records whose fields decode through a function of their own
// (enumerations, widget kinds, spans, nested records). They follow JsonReader's rules:
// a required key that is missing or null fails, an optional one that is missing or
// null is absent, and a present value that does not decode fails the record.
inline QJsonValue requiredValue(const JsonReader& reader, const QString& key)
{
    const auto it = reader.object().constFind(key);
    if (it == reader.object().constEnd())
        throw JsonError(reader.pathOf(key), QStringLiteral("missing"));
    if (it->isNull())
        throw JsonError(reader.pathOf(key), QStringLiteral("is null"));
    return *it;
}

template <class Decode>
auto decodeRequired(const JsonReader& reader, const QString& key, Decode decode)
{
    return decode(requiredValue(reader, key), reader.pathOf(key));
}

template <class Decode>
auto decodeOptional(const JsonReader& reader, const QString& key, Decode decode)
{
    using T = std::invoke_result_t<Decode, const QJsonValue&, const QString&>;
    if (!reader.hasValue(key))
        return std::optional<T>();
    return std::optional<T>(decode(reader.object().value(key), reader.pathOf(key)));
}

// A JSON array whose elements each decode with `decode`; one bad element fails it all.
template <class Decode>
auto decodeArray(const QJsonValue& value, const QString& path, Decode decode)
{
    const QJsonArray values = toArray(value, path);
    using T = std::invoke_result_t<Decode, const QJsonValue&, const QString&>;
    std::vector<T> result;
    result.reserve(static_cast<std::size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        result.push_back(decode(values.at(i), path + QStringLiteral("[%1]").arg(i)));
    return result;
}

template <class T>
QJsonArray encodeArray(const std::vector<T>& values)
{
    QJsonArray array;
    for (const T& value : values)
        array.append(value.toJson());
    return array;
}

QJsonArray encodeStrings(const QStringList& strings);
QStringList decodeStrings(const QJsonValue& value, const QString& path);

// True when every number in `value` is finite. A JSON text cannot hold NaN or an
// infinity, so a value holding one cannot be encoded (the writer would turn it into null).
bool isEncodable(const QJsonValue& value);
// The compact encoding of `value`, or none when it cannot be encoded.
std::optional<QByteArray> encodeIfEncodable(const QJsonValue& value);

// Two reals, with the given optional-ness, equal as the stored records compare them:
// by ordinary equality, so a NaN never equals anything.
inline bool sameReal(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace palvo::json
