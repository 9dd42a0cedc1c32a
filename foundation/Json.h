#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <limits>
#include <optional>
#include <type_traits>
#include <stdexcept>
#include <vector>

namespace palvo {

// A decoding failure of a stored JSON form, naming the failing key path.
class JsonError : public std::runtime_error {
public:
    JsonError(QString path, QString reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }
    QString description() const;

private:
    QString path_;
    QString reason_;
};

namespace json {

// Parses any JSON text (a scalar at the top level too). Throws JsonError.
QJsonValue parse(const QByteArray& bytes);
// The object a JSON text holds at its top (an answer from a web service); none for text
// that is no JSON, or JSON of another kind.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);

enum class Format { Compact, PrettySorted };
// Writes any JSON value. Object keys are always written in sorted order.
QByteArray encode(const QJsonValue& value, Format format = Format::Compact);

// Stored dates are seconds since 2001-01-01 UTC, as a real number.
double encodeDate(const QDateTime& date);
QDateTime decodeDate(double seconds);

// Strict scalar conversions (throw JsonError naming `path`):
// a string only from a string, a bool only from true/false, an integer from a number
// with an integral value in range (1.5 fails), a real from any number.
QString toString(const QJsonValue& value, const QString& path);
bool toBool(const QJsonValue& value, const QString& path);
qint64 toInteger(const QJsonValue& value, const QString& path, qint64 min = std::numeric_limits<qint64>::min(), qint64 max = std::numeric_limits<qint64>::max());
double toReal(const QJsonValue& value, const QString& path);
QJsonObject toObject(const QJsonValue& value, const QString& path);
QJsonArray toArray(const QJsonValue& value, const QString& path);

} // namespace json

// Reads the fields of one JSON object strictly. A required field that is missing,
// null or of the wrong type throws; an optional field that is missing or null gives
// none, and of the wrong type throws. Errors name the key path ("items[2].kind").
class JsonReader {
public:
    explicit JsonReader(const QJsonValue& value, QString path = {});
    explicit JsonReader(const QJsonObject& object, QString path = {});

    const QJsonObject& object() const { return object_; }
    const QString& path() const { return path_; }
    QString pathOf(const QString& key) const;

    bool contains(const QString& key) const { return object_.contains(key); }
    // Present and not null.
    bool hasValue(const QString& key) const;

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    bool boolean(const QString& key) const;
    std::optional<bool> optionalBoolean(const QString& key) const;
    qint64 integer(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    double real(const QString& key) const;
    std::optional<double> optionalReal(const QString& key) const;
    QDateTime date(const QString& key) const;
    std::optional<QDateTime> optionalDate(const QString& key) const;
    JsonReader child(const QString& key) const;
    std::optional<JsonReader> optionalChild(const QString& key) const;
    QJsonArray array(const QString& key) const;
    std::optional<QJsonArray> optionalArray(const QString& key) const;

    // A required array whose elements each decode with `decode(value, path)`; one bad
    // element fails the whole array.
    template <class Decode>
    auto arrayOf(const QString& key, Decode decode) const
    {
        const QJsonArray values = array(key);
        using T = std::invoke_result_t<Decode, const QJsonValue&, const QString&>;
        std::vector<T> result;
        result.reserve(static_cast<std::size_t>(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i)
            result.push_back(decode(values.at(i), pathOf(key) + QStringLiteral("[%1]").arg(i)));
        return result;
    }
    template <class Decode>
    auto optionalArrayOf(const QString& key, Decode decode) const
    {
        using T = std::invoke_result_t<Decode, const QJsonValue&, const QString&>;
        if (!hasValue(key))
            return std::optional<std::vector<T>>();
        return std::optional<std::vector<T>>(arrayOf(key, decode));
    }

    // Throws a JsonError at `key` with `reason` (for enumeration texts that name no case).
    [[noreturn]] void fail(const QString& key, const QString& reason) const;

private:
    QJsonValue required(const QString& key) const;
    QJsonObject object_;
    QString path_;
};

// Builds a JSON object; optional fields that are absent are omitted.
class JsonWriter {
public:
    JsonWriter& set(const QString& key, const QJsonValue& value)
    {
        object_.insert(key, value);
        return *this;
    }
    template <class T>
    JsonWriter& setOptional(const QString& key, const std::optional<T>& value)
    {
        if (value)
            object_.insert(key, QJsonValue(*value));
        return *this;
    }
    JsonWriter& setDate(const QString& key, const QDateTime& date) { return set(key, json::encodeDate(date)); }
    const QJsonObject& object() const { return object_; }
    operator QJsonValue() const { return object_; }

private:
    QJsonObject object_;
};

} // namespace palvo
