/*
 * Turns JSON text into Qt values and back, and reads typed fields out of them, strictly. The json
 * functions convert one value each and throw a JsonError on a wrong type instead of falling back
 * to Qt's default value. JsonReader wraps one object with its path from the root: a getter looks
 * its key up with required(), then passes the value and the full path to the matching converter,
 * so an error names the exact field. The optional getters ask hasValue() first and then call the
 * plain getter.
 */
#include "foundation/Json.h"

#include "foundation/PropertyList.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace palvo {

// The base class is initialised before the members, so the message is put together while path and
// reason are still whole; after that they are moved. A path "a.b" with the reason "missing" reads
// "a.b: missing".
JsonError::JsonError(QString path, QString reason)
    : std::runtime_error((path.isEmpty() ? reason : path + QStringLiteral(": ") + reason).toStdString())
    , path_(std::move(path))
    , reason_(std::move(reason))
{
}

QString JsonError::description() const { return QString::fromStdString(what()); }

namespace json {

namespace {
// The articles are part of the names because they complete the sentence in mismatch(): "expected a
// string, found a number".
QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a bool");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: return QStringLiteral("missing");
    }
    return QStringLiteral("unknown");
}

// Being noreturn, it lets the converters go straight on to the conversion after their type check.
[[noreturn]] void mismatch(const QJsonValue& value, const QString& path, const char* expected)
{
    throw JsonError(path, QStringLiteral("expected %1, found %2").arg(QString::fromLatin1(expected), typeName(value)));
}
} // namespace

QJsonValue parse(const QByteArray& bytes)
{
    // QJsonDocument holds only objects and arrays; wrapping lets a scalar through too.
    // A leading UTF-8 byte-order mark (files saved by other tools) goes before wrapping.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check refuses what only becomes valid through the wrapping: empty text turns into
    // an array of no elements, and "1,2" into one of two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw JsonError(QString(), QStringLiteral("not valid JSON (%1)").arg(error.errorString()));
    return document.array().at(0);
}

// Reports failure by an empty result, without an exception or a reason, and takes just an object
// at the top level: an array or a scalar gives nullopt too.
std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray encode(const QJsonValue& value, Format format)
{
    const auto docFormat = format == Format::Compact ? QJsonDocument::Compact : QJsonDocument::Indented;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(docFormat).trimmed();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(docFormat).trimmed();
    // A scalar cannot be a document, so it is written as a one-element array and the two brackets
    // are cut off: [true] becomes true. Compact form is needed here whatever the format asked for,
    // since the cut counts on there being no whitespace around the value.
    QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// A date is a plain number in JSON, counted in seconds by the same helpers the property lists use.
// Encoding and decoding have to stay on that one scale.
double encodeDate(const QDateTime& date) { return plist::secondsSinceReferenceDate(date); }
QDateTime decodeDate(double seconds) { return plist::dateFromReferenceSeconds(seconds); }

QString toString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        mismatch(value, path, "a string");
    return value.toString();
}

bool toBool(const QJsonValue& value, const QString& path)
{
    if (!value.isBool())
        mismatch(value, path, "a bool");
    return value.toBool();
}

qint64 toInteger(const QJsonValue& value, const QString& path, qint64 min, qint64 max)
{
    if (!value.isDouble())
        mismatch(value, path, "an integer");
    // Integers parsed from the text keep their exact value; reals must be integral.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 integer = variant.toLongLong();
        if (integer < min || integer > max)
            throw JsonError(path, QStringLiteral("integer %1 out of range").arg(integer));
        return integer;
    }
    const double real = value.toDouble();
    // This is 2^63, which a double holds exactly. The lower bound may be reached, since -2^63 fits
    // a qint64, but 2^63 itself does not, hence >= at the top. The test has to come before the
    // cast, whose result is undefined for a value out of range.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(real) || std::trunc(real) != real || real < -limit || real >= limit)
        throw JsonError(path, QStringLiteral("expected an integer, found %1").arg(real));
    const auto integer = static_cast<qint64>(real);
    if (integer < min || integer > max)
        throw JsonError(path, QStringLiteral("integer %1 out of range").arg(integer));
    return integer;
}

double toReal(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        mismatch(value, path, "a number");
    return value.toDouble();
}

QJsonObject toObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        mismatch(value, path, "an object");
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        mismatch(value, path, "an array");
    return value.toArray();
}

} // namespace json

// Members are initialised in the order they are declared, so object_ has to be declared before
// path_: toObject() needs the path for its error, and path_ then moves it away.
JsonReader::JsonReader(const QJsonValue& value, QString path)
    : object_(json::toObject(value, path))
    , path_(std::move(path))
{
}

JsonReader::JsonReader(const QJsonObject& object, QString path)
    : object_(object)
    , path_(std::move(path))
{
}

// The key "width" in a reader at "window.frame" gives "window.frame.width"; at the root, where the
// path is empty, the key stands alone.
QString JsonReader::pathOf(const QString& key) const
{
    return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

// An explicit null counts as no value, so the optional getters treat it just like an absent key.
bool JsonReader::hasValue(const QString& key) const
{
    auto it = object_.constFind(key);
    return it != object_.constEnd() && !it->isNull();
}

// Tells an absent key from an explicit null in the error, a difference hasValue() does not make.
QJsonValue JsonReader::required(const QString& key) const
{
    auto it = object_.constFind(key);
    if (it == object_.constEnd())
        throw JsonError(pathOf(key), QStringLiteral("missing"));
    if (it->isNull())
        throw JsonError(pathOf(key), QStringLiteral("is null"));
    return *it;
}

void JsonReader::fail(const QString& key, const QString& reason) const { throw JsonError(pathOf(key), reason); }

QString JsonReader::string(const QString& key) const { return json::toString(required(key), pathOf(key)); }
bool JsonReader::boolean(const QString& key) const { return json::toBool(required(key), pathOf(key)); }
qint64 JsonReader::integer(const QString& key) const { return json::toInteger(required(key), pathOf(key)); }
double JsonReader::real(const QString& key) const { return json::toReal(required(key), pathOf(key)); }
// Goes through real(), so a date written as a string fails with "expected a number".
QDateTime JsonReader::date(const QString& key) const { return json::decodeDate(real(key)); }
// The elements come back without a path; whoever converts them passes one along for the errors.
QJsonArray JsonReader::array(const QString& key) const { return json::toArray(required(key), pathOf(key)); }
// Hands the extended path on, so errors deep inside nested objects still name the field from the
// root.
JsonReader JsonReader::child(const QString& key) const { return JsonReader(required(key), pathOf(key)); }

// Only an absent or null value gives nullopt. One of the wrong type still throws, because the
// plain getter does the reading; the same holds for the optional getters below.
std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    return hasValue(key) ? std::optional(string(key)) : std::nullopt;
}
std::optional<bool> JsonReader::optionalBoolean(const QString& key) const
{
    return hasValue(key) ? std::optional(boolean(key)) : std::nullopt;
}
std::optional<qint64> JsonReader::optionalInteger(const QString& key) const
{
    return hasValue(key) ? std::optional(integer(key)) : std::nullopt;
}
std::optional<double> JsonReader::optionalReal(const QString& key) const
{
    return hasValue(key) ? std::optional(real(key)) : std::nullopt;
}
std::optional<QDateTime> JsonReader::optionalDate(const QString& key) const
{
    return hasValue(key) ? std::optional(date(key)) : std::nullopt;
}
std::optional<JsonReader> JsonReader::optionalChild(const QString& key) const
{
    // The check comes first because child() throws on an absent key. Once the child exists, its
    // own required fields are as strict as elsewhere.
    return hasValue(key) ? std::optional(child(key)) : std::nullopt;
}
std::optional<QJsonArray> JsonReader::optionalArray(const QString& key) const
{
    return hasValue(key) ? std::optional(array(key)) : std::nullopt;
}

} // namespace palvo
