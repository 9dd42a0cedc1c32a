#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace palvo {

// A property-list value: bool, integer, real, string, data, date, array or dictionary.
// Arrays and dictionaries are shared immutably, so copies are cheap.
class PlistValue {
public:
    enum class Kind { Invalid, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<QString, PlistValue>;

    PlistValue() = default; // Invalid: "no value"
    PlistValue(bool value) : storage_(value) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    PlistValue(I value) : storage_(static_cast<qint64>(value)) {}
    PlistValue(double value) : storage_(value) {}
    PlistValue(QString value) : storage_(std::move(value)) {}
    PlistValue(const char* utf8) : storage_(QString::fromUtf8(utf8)) {}
    PlistValue(QByteArray value) : storage_(std::move(value)) {}
    PlistValue(QDateTime value) : storage_(std::move(value)) {}
    PlistValue(Array value) : storage_(std::make_shared<const Array>(std::move(value))) {}
    PlistValue(Dictionary value) : storage_(std::make_shared<const Dictionary>(std::move(value))) {}
    PlistValue(const QStringList& strings);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isValid() const { return kind() != Kind::Invalid; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }

    // Strict accessors: none when the value is of another kind.
    std::optional<bool> asBool() const;
    // An integer, or a real with an integral value in range; never a fraction.
    std::optional<qint64> asInteger() const;
    // Any number.
    std::optional<double> asReal() const;
    std::optional<QString> asString() const;
    std::optional<QByteArray> asData() const;
    std::optional<QDateTime> asDate() const;
    // A list of strings only when every element is a string.
    std::optional<QStringList> asStringList() const;

    // Empty when the value is not an array / dictionary.
    const Array& array() const;
    const Dictionary& dictionary() const;
    // The dictionary's value for `key`, or an invalid value.
    PlistValue value(const QString& key) const;

    bool operator==(const PlistValue& other) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QDateTime,
        std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>>
        storage_;
};

namespace plist {

// Limits a document must keep to be read at all, checked before the property-list library
// builds anything: the library frees a tree (and reads the binary form) one call deeper
// per level, and copies a binary object at every reference to it, so a small file could
// otherwise exhaust the stack or the memory. Far beyond any preferences file.
// The deepest nesting of arrays and dictionaries.
inline constexpr int kMaxNesting = 512;
// A binary document's values, and its bytes of text and data, with every object counted
// at each reference to it.
inline constexpr quint64 kMaxBinaryValues = quint64(1) << 17;
inline constexpr quint64 kMaxBinaryBytes = quint64(1) << 25;

// The largest document read at all, in either form (and the largest preferences file
// read or written): far above any real one (a dock of a hundred tiles in ten profiles and
// a launchpad of a thousand applications keep well under a megabyte), and above a file
// holding one value at the most a stored value may hold.
inline constexpr qint64 kMaxDocumentBytes = qint64(1) << 25;

// Reads an XML or binary property list. Returns none (and a reason) when the bytes
// are not a property list, or go beyond the limits above.
std::optional<PlistValue> parse(const QByteArray& bytes, QString* error = nullptr);
// Writes an XML property list.
QByteArray toXml(const PlistValue& value);
// A short description of a value for messages: its kind and, for small values, the
// value itself ("text \"Right\"", "integer 12", "dictionary of 3 entries", "no value").
QString describe(const PlistValue& value);
// Writes a binary property list (used by tests and tools to exercise the binary reader).
QByteArray toBinary(const PlistValue& value);

// The reference date of property-list and stored dates: 2001-01-01 00:00:00 UTC.
QDateTime referenceDate();
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

} // namespace plist

} // namespace palvo
