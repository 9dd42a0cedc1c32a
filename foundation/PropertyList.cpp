/*
 * Turns property-list bytes into an immutable value tree and back, and reads typed values out of
 * that tree. Parsing refuses empty, oversized or structurally faulty input before libplist reads
 * it, then copies the library's nodes into values, so the result outlives the nodes. Writing
 * builds a temporary node tree from a value, lets libplist serialize it and frees it again. Dates
 * are the odd case in both directions: they pass through a tiny binary list to keep their exact
 * double. A value that cannot be represented becomes an invalid one, which containers drop and the
 * top level reports as failure.
 */
#include "foundation/PropertyList.h"

#include "foundation/PropertyListScan.h"

#include <plist/plist.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace palvo {

// The array is filled first and then frozen behind a pointer to const, so later readers share one
// list that cannot change.
PlistValue::PlistValue(const QStringList& strings)
{
    Array array;
    array.reserve(strings.size());
    for (const QString& string : strings)
        array.emplace_back(string);
    storage_ = std::make_shared<const Array>(std::move(array));
}

namespace {
// The stored value when it is a `T` itself; the kinds with no conversion read only this way.
template <class T, class Storage>
std::optional<T> exactly(const Storage& storage)
{
    if (auto* value = std::get_if<T>(&storage))
        return *value;
    return std::nullopt;
}
} // namespace

std::optional<bool> PlistValue::asBool() const { return exactly<bool>(storage_); }

// Accepts a real only when nothing is lost: 3.0 reads as 3, while 3.5, NaN and infinity read as
// absent. Booleans are not converted.
std::optional<qint64> PlistValue::asInteger() const
{
    if (auto* value = std::get_if<qint64>(&storage_))
        return *value;
    if (auto* real = std::get_if<double>(&storage_)) {
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // The range is tested before the cast because casting a double that does not fit is
        // undefined. The bounds differ on purpose: -2^63 is a valid qint64, 2^63 is not.
        if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -limit && *real < limit)
            return static_cast<qint64>(*real);
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asReal() const
{
    if (auto* value = std::get_if<double>(&storage_))
        return *value;
    // Integers beyond 2^53 may round: 9007199254740993 comes back as 9007199254740992. Use
    // asInteger where the exact number matters.
    if (auto* value = std::get_if<qint64>(&storage_))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<QString> PlistValue::asString() const { return exactly<QString>(storage_); }
std::optional<QByteArray> PlistValue::asData() const { return exactly<QByteArray>(storage_); }
std::optional<QDateTime> PlistValue::asDate() const { return exactly<QDateTime>(storage_); }

// All or nothing: a single element that is not a string makes the whole list absent. An empty
// array still gives an empty list, so callers can tell it from a value of another kind.
std::optional<QStringList> PlistValue::asStringList() const
{
    if (!isArray())
        return std::nullopt;
    QStringList strings;
    for (const PlistValue& element : array()) {
        auto string = element.asString();
        if (!string)
            return std::nullopt;
        strings.append(*string);
    }
    return strings;
}

// For any other kind this refers to one static empty array, so callers may loop without checking
// the kind first. Otherwise the reference points into the shared storage and must not be kept
// longer than a value that holds it.
const PlistValue::Array& PlistValue::array() const
{
    static const Array empty;
    if (auto* value = std::get_if<std::shared_ptr<const Array>>(&storage_))
        return **value;
    return empty;
}

const PlistValue::Dictionary& PlistValue::dictionary() const
{
    static const Dictionary empty;
    if (auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&storage_))
        return **value;
    return empty;
}

// A missing key and a value that is no dictionary both give an invalid value, so lookups can be
// chained, as in value("a").value("b"), with one check at the end.
PlistValue PlistValue::value(const QString& key) const
{
    const auto& dict = dictionary();
    auto it = dict.find(key);
    return it == dict.end() ? PlistValue() : it->second;
}

// Kinds must match first, so integer 1 and real 1.0 differ although each converts to the other.
// Containers are compared by content, element by element; comparing the storage directly would
// compare pointers and call two equal lists different.
bool PlistValue::operator==(const PlistValue& other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::Array:
        return array() == other.array();
    case Kind::Dictionary:
        return dictionary() == other.dictionary();
    default:
        return storage_ == other.storage_;
    }
}

namespace plist {

QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

double secondsSinceReferenceDate(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

// Rounds to the nearest millisecond, so 0.25 becomes 250 ms and 0.0004 becomes 0. The caller must
// pass a finite number whose milliseconds fit 64 bits; fromNode checks this beforehand.
QDateTime dateFromReferenceSeconds(double seconds)
{
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0))).toUTC();
}

namespace {

// Freeing a node frees everything below it, so only a root may be held this way. A child already
// added to a parent belongs to that parent.
struct NodeDeleter {
    void operator()(void* node) const
    {
        if (node)
            plist_free(static_cast<plist_t>(node));
    }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// A date node holds seconds since 2001 as a double, but the library's accessors
// speak 32 bits of seconds and unsigned microseconds: dates before 1933 or after
// 2069 wrap and a fraction before 2001 loses its sign. The exact double travels
// through the binary form of a one-object list instead: "bplist00", the date
// object (0x33 and a big-endian double), a one-entry offset table, the trailer.
constexpr int kDateObjectOffset = 8;

plist_t newDate(double seconds)
{
    QByteArray bytes("bplist00");
    bytes.append(char(0x33));
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    // Highest byte first, whatever the machine's own order: 1.0 has the bits 0x3FF0000000000000
    // and is written as 3F F0 and six zero bytes.
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((bits >> shift) & 0xff));
    // Eight header bytes, the marker and eight bytes of double put the table at 17, which fits the
    // single byte used for it in the trailer. With one table entry and the 32-byte trailer the
    // document is 50 bytes long.
    const auto offsetTable = static_cast<char>(bytes.size());
    bytes.append(char(kDateObjectOffset));
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // object reference size
    trailer[15] = 1; // object count; the top object is 0
    trailer[31] = offsetTable;
    bytes.append(trailer);
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &node);
    // Callers get a date node or null, never a node of another type. The node is theirs to free or
    // to hand to a container.
    if (node && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        node = nullptr;
    }
    return node;
}

// The reverse of newDate: the node is written as a list of its own, so its object is the first
// one, right after the header. The length must reach 17 bytes before the marker and the double are
// read; anything else gives no date.
std::optional<double> dateSeconds(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::optional<double> seconds;
    if (bytes && length >= kDateObjectOffset + 9 && static_cast<unsigned char>(bytes[kDateObjectOffset]) == 0x33) {
        quint64 bits = 0;
        for (int i = 1; i <= 8; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[kDateObjectOffset + i]);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        seconds = value;
    }
    plist_to_bin_free(bytes);
    return seconds;
}

// Copies a node and all below it. Null, too deep or unsupported nodes give an invalid value, which
// the enclosing container leaves out, so one unreadable entry does not spoil the rest. The root
// has depth 0, and nodes at exactly kMaxNesting are still read.
PlistValue fromNode(plist_t node, int depth)
{
    if (!node || depth > kMaxNesting)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue(value != 0);
    }
    case PLIST_UINT:
    // A UID becomes a plain integer, so writing the value again yields an integer node and not a
    // UID.
    case PLIST_UID: {
        uint64_t value = 0;
        if (plist_get_node_type(node) == PLIST_UID)
            plist_get_uid_val(node, &value);
        else
            plist_get_uint_val(node, &value);
        // Integers are stored as 64-bit two's complement; negative values come back as such.
        return PlistValue(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* value = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY)
            plist_get_key_val(node, &value);
        else
            plist_get_string_val(node, &value);
        QString string = QString::fromUtf8(value ? value : "");
        std::free(value);
        return PlistValue(string);
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray data(value ? value : "", static_cast<qsizetype>(length));
        std::free(value);
        return PlistValue(data);
    }
    case PLIST_DATE: {
        const auto seconds = dateSeconds(node);
        // Only dates of the years 1 to 9999 can be written again; others are unreadable.
        if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 3e11)
            return {};
        // The bound above is about 9,500 years either side of 2001. It keeps the milliseconds near
        // 3e14 at most, far inside 64 bits, so the conversion cannot overflow; the year check then
        // makes the exact cut.
        const QDateTime date = dateFromReferenceSeconds(*seconds);
        if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
            return {};
        return PlistValue(date);
    }
    case PLIST_ARRAY: {
        PlistValue::Array array;
        array.reserve(plist_array_get_size(node));
        // Through the iterator: the binary reader's arrays have no index, and looking an
        // element up by its position walks the list from its start each time.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            // Dropping an element moves the later ones up: three entries with an unreadable middle
            // one give an array of two.
            PlistValue element = fromNode(item, depth + 1);
            if (element.isValid())
                array.push_back(std::move(element));
        }
        std::free(iter);
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistValue::Dictionary dict;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null item marks the end. The key is a copy owned by this loop, so it is freed here
            // as well as after each entry.
            if (!item) {
                std::free(key);
                break;
            }
            PlistValue element = fromNode(item, depth + 1);
            // emplace keeps what is already there, so of two entries with the same key the first
            // one read wins.
            if (key && element.isValid())
                dict.emplace(QString::fromUtf8(key), std::move(element));
            std::free(key);
        }
        std::free(iter);
        return PlistValue(std::move(dict));
    }
    default:
        return {};
    }
}

enum class Format { Xml, Binary };

// Builds a node tree that the caller owns. An invalid value gives null and is skipped inside
// containers, as in fromNode. The format is passed down the recursion because dates at any depth
// depend on it.
plist_t toNode(const PlistValue& value, Format format)
{
    switch (value.kind()) {
    case PlistValue::Kind::Invalid:
        return nullptr;
    case PlistValue::Kind::Bool:
        return plist_new_bool(*value.asBool() ? 1 : 0);
    case PlistValue::Kind::Integer:
        return plist_new_uint(static_cast<uint64_t>(*value.asInteger()));
    case PlistValue::Kind::Real:
        return plist_new_real(*value.asReal());
    case PlistValue::Kind::String:
        return plist_new_string(value.asString()->toUtf8().constData());
    case PlistValue::Kind::Data: {
        const QByteArray data = *value.asData();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case PlistValue::Kind::Date: {
        const double seconds = secondsSinceReferenceDate(*value.asDate());
        // The XML form has whole seconds; a fraction falls back to the earlier second.
        return newDate(format == Format::Xml ? std::floor(seconds) : seconds);
    }
    case PlistValue::Kind::Array: {
        plist_t array = plist_new_array();
        for (const PlistValue& element : value.array())
            if (plist_t child = toNode(element, format))
                plist_array_append_item(array, child);
        return array;
    }
    case PlistValue::Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, element] : value.dictionary())
            if (plist_t child = toNode(element, format))
                plist_dict_set_item(dict, key.toUtf8().constData(), child);
        return dict;
    }
    }
    return nullptr;
}

// The XML reader converts numbers with the C library, which follows the locale; the
// application runs under the user's (Qt sets it at start-up), where the decimal
// separator may be a comma and "48.5" would read as 48. The format's numbers are
// always written with a point, so the reader runs under the "C" locale on this thread.
class ClassicNumberLocale {
public:
    ClassicNumberLocale()
    {
        // Created once and kept for the life of the process, since threads may be using it at any
        // time. If it cannot be created, the thread's locale stays as it was and the destructor
        // has nothing to restore.
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (classic)
            previous_ = uselocale(classic);
    }
    // Must run on the thread that constructed the object, because uselocale acts on the calling
    // thread alone.
    ~ClassicNumberLocale()
    {
        if (previous_)
            uselocale(previous_);
    }
    ClassicNumberLocale(const ClassicNumberLocale&) = delete;
    ClassicNumberLocale& operator=(const ClassicNumberLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// `value` written by libplist's `write` in `format`, its buffer handed back to `release`;
// empty when the value cannot be written.
template <class Write, class Release>
QByteArray serialized(const PlistValue& value, Format format, Write write, Release release)
{
    NodePtr node(toNode(value, format));
    if (!node)
        return {};
    char* buffer = nullptr;
    uint32_t length = 0;
    write(static_cast<plist_t>(node.get()), &buffer, &length);
    // The bytes are copied before the library's buffer is released. If the writer produced no
    // buffer, the result is empty, the same as for a value without a node.
    QByteArray bytes(buffer, static_cast<qsizetype>(length));
    release(buffer);
    return bytes;
}

} // namespace

// The error text is set on failure only; success leaves it untouched. The size check comes before
// the length is narrowed to the 32 bits libplist takes.
std::optional<PlistValue> parse(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<PlistValue> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("empty file"));
    if (bytes.size() > kMaxDocumentBytes)
        return fail(QStringLiteral("larger than %1 bytes").arg(kMaxDocumentBytes));
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        if (const auto fault = scan::binaryStructureFault(bytes))
            return fail(*fault);
        // libplist hands strings out as C strings, which end at the first NUL: "a", NUL, "b" would
        // silently read as "a". Such a document is refused instead of shortened.
        if (scan::binaryHoldsNulCharacter(bytes))
            return fail(QStringLiteral("string with a NUL character"));
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        // The XML reader wants to see the document's root element; anything else is not ours.
        if (!bytes.contains("<plist"))
            return fail(QStringLiteral("not a property list"));
        if (scan::xmlHoldsNulCharacter(bytes))
            return fail(QStringLiteral("string with a NUL character"));
        if (const auto fault = scan::xmlStructureFault(bytes))
            return fail(*fault);
        // Lives to the end of this branch, so it covers the XML reader alone and the user's locale
        // is back before the nodes are converted.
        ClassicNumberLocale classic;
        plist_from_xml(bytes.constData(), length, &root);
    }
    // Takes ownership before the checks that follow, so every later return frees the tree.
    NodePtr owner(root);
    if (!root)
        return fail(QStringLiteral("malformed property list"));
    PlistValue value = fromNode(root, 0);
    if (!value.isValid())
        return fail(QStringLiteral("unsupported property-list value"));
    return value;
}

QByteArray toXml(const PlistValue& value) { return serialized(value, Format::Xml, plist_to_xml, plist_to_xml_free); }

QByteArray toBinary(const PlistValue& value) { return serialized(value, Format::Binary, plist_to_bin, plist_to_bin_free); }

QString describe(const PlistValue& value)
{
    switch (value.kind()) {
    case PlistValue::Kind::Invalid: return QStringLiteral("no value");
    case PlistValue::Kind::Bool: return *value.asBool() ? QStringLiteral("boolean true") : QStringLiteral("boolean false");
    case PlistValue::Kind::Integer: return QStringLiteral("integer %1").arg(*value.asInteger());
    // 17 significant digits tell any two doubles apart, at the price of showing 0.1 as
    // 0.10000000000000001.
    case PlistValue::Kind::Real: return QStringLiteral("number %1").arg(*value.asReal(), 0, 'g', 17);
    case PlistValue::Kind::String: {
        const QString text = *value.asString();
        // Up to 60 characters are shown whole; 61 or more are cut to 57 plus three dots, again 60.
        return QStringLiteral("text \"%1\"").arg(text.size() > 60 ? text.left(57) + QStringLiteral("...") : text);
    }
    case PlistValue::Kind::Data: return QStringLiteral("data of %1 bytes").arg(value.asData()->size());
    case PlistValue::Kind::Date: return QStringLiteral("date %1").arg(value.asDate()->toString(Qt::ISODate));
    case PlistValue::Kind::Array: return QStringLiteral("list of %1 entries").arg(value.array().size());
    case PlistValue::Kind::Dictionary: return QStringLiteral("dictionary of %1 entries").arg(value.dictionary().size());
    }
    return QString();
}

} // namespace plist

} // namespace palvo
