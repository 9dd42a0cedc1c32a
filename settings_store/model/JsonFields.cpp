/*
 * Converts string lists to and from JSON arrays and guards the encoder against numbers that JSON
 * cannot express. Decoding is all or nothing: a failing element throws, and no partial list is
 * returned.
 */
#include "settings_store/model/JsonFields.h"

#include <QJsonObject>

namespace palvo::json {

QJsonArray encodeStrings(const QStringList& strings)
{
    QJsonArray array;
    for (const QString& s : strings)
        array.append(s);
    return array;
}

QStringList decodeStrings(const QJsonValue& value, const QString& path)
{
    const QJsonArray array = toArray(value, path);
    QStringList result;
    result.reserve(array.size());
    // The index joins the path so that an error points at the element: with path "ids", the third
    // one is reported as "ids[2]".
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(toString(array.at(i), path + QStringLiteral("[%1]").arg(i)));
    return result;
}

bool isEncodable(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        // Recursion reaches numbers at any depth; an empty array or object passes.
        for (const QJsonValue& element : value.toArray())
            if (!isEncodable(element))
                return false;
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!isEncodable(it.value()))
                return false;
        return true;
    }
    // Strings, booleans and null hold no number, so nothing can be wrong with them.
    default:
        return true;
    }
}

std::optional<QByteArray> encodeIfEncodable(const QJsonValue& value)
{
    if (!isEncodable(value))
        return std::nullopt;
    return encode(value);
}

} // namespace palvo::json
