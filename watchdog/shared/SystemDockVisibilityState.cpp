/*
 * Converts saved Dock preference values to typed records and back, and keeps them in a
 * property-list file along with the process and session that hide the Dock. On the way out, each
 * managed key becomes a record, the records join the owner's fields in one root dictionary, and
 * the resulting XML is written separately. On the way in, the file is read under a size limit and
 * parsed leniently, with defaults for unreadable fields; its records stay encoded until a caller
 * decodes them. The value parsers serve both this decoding and the watchdog's command line.
 */
#include "watchdog/shared/SystemDockVisibilityState.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace palvo {

namespace {

// Encoder and decoder share these two names, and they are part of the file's format: after a
// rename, files already on disk would decode to no values.
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

// The C locale, so that "0.5" reads the same whatever the user's locale says about decimal points.
locale_t cLocale()
{
    // Created once, on first use, and kept for the life of the process, so callers must not free
    // it.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

PlistValue::Dictionary record(const char* type, const PlistValue& value = {})
{
    PlistValue::Dictionary result { { kType, PlistValue(type) } };
    // An invalid value is left out altogether, so a "null" record holds its type and nothing else.
    if (value.isValid())
        result.emplace(kValue, value);
    return result;
}

} // namespace

// ---- Value parsers ----

std::optional<bool> parseBoolValue(const PlistValue& value)
{
    if (auto boolean = value.asBool())
        return boolean;
    // Any number other than zero is true, so 2 and 0.5 are, but text must be one of the six words
    // below: "2" or " yes" gives nothing.
    if (value.isInteger())
        return *value.asInteger() != 0;
    if (value.isReal())
        return *value.asReal() != 0.0;
    if (auto text = value.asString()) {
        const QString lowered = text->toLower();
        if (lowered == u"true" || lowered == u"yes" || lowered == u"1")
            return true;
        if (lowered == u"false" || lowered == u"no" || lowered == u"0")
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerValue(const PlistValue& value)
{
    // Booleans count as 1 and 0, reals lose their fraction toward zero (-2.9 gives -2), and text
    // must be a whole decimal number.
    if (auto boolean = value.asBool())
        return *boolean ? 1 : 0;
    if (value.isInteger())
        return value.asInteger();
    if (value.isReal()) {
        // A number that has no integral value in range (infinite, not a number, 2^63 or
        // beyond) names nothing rather than some arbitrary integer.
        const double truncated = std::trunc(*value.asReal());
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The bounds differ on purpose: -2^63 fits a qint64 and passes, while 2^63 is one too
        // many. The largest qint64 has no exact double, so the limit is compared with >=.
        if (!std::isfinite(truncated) || truncated < -limit || truncated >= limit)
            return std::nullopt;
        return static_cast<qint64>(truncated);
    }
    auto text = value.asString();
    if (!text)
        return std::nullopt;
    qsizetype index = 0;
    bool negative = false;
    if (index < text->size() && (text->at(index) == u'+' || text->at(index) == u'-')) {
        negative = text->at(index) == u'-';
        ++index;
    }
    if (index == text->size())
        return std::nullopt; // empty, or a lone sign
    // Accumulate toward the sign so that the most negative value fits too.
    qint64 result = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    for (; index < text->size(); ++index) {
        const char16_t c = text->at(index).unicode();
        // One foreign character voids the whole text: "12a" gives nothing, not 12.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (negative) {
            // Tested before multiplying, as signed overflow is undefined. With result at
            // -922337203685477580, digit 8 passes and reaches the minimum exactly; digit 9 makes
            // the bound -922337203685477579 and is refused.
            if (result < (min + digit) / 10)
                return std::nullopt;
            result = result * 10 - digit;
        } else {
            if (result > (max - digit) / 10)
                return std::nullopt;
            result = result * 10 + digit;
        }
    }
    return result;
}

std::optional<double> parseDoubleValue(const PlistValue& value)
{
    if (auto boolean = value.asBool())
        return *boolean ? 1.0 : 0.0;
    if (value.isNumber())
        return value.asReal();
    auto text = value.asString();
    if (!text || text->isEmpty())
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // strtod_l skips leading whitespace by itself, so " 0.5" would be accepted without this check.
    // The text is known not to be empty here, which front() requires.
    switch (bytes.front()) {
    case '\0': case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        return std::nullopt;
    default:
        break;
    }
    char* end = nullptr;
    // Every form strtod knows is accepted, so "1e3" gives 1000, and "inf" and "nan" are read as
    // well.
    const double result = ::strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size())
        return std::nullopt; // trailing characters, or a NUL inside the text
    return result;
}

// ---- Records ----

PlistValue::Dictionary encodeSnapshotEntry(const PlistValue& value)
{
    // The marker is a string that stands for "no value", so it is tested before the general string
    // case; otherwise it would be restored into the Dock's domain as ordinary text.
    if (auto text = value.asString(); text && *text == QLatin1String(kSystemDockNullMarker))
        return record("null");
    if (value.isBool())
        return record("bool", value);
    // Integers are stored as reals too, so 48 comes back as 48.0.
    if (value.isNumber())
        return record("number", PlistValue(*value.asReal()));
    if (value.isString())
        return record("string", value);
    // No value at all, and types a record cannot carry such as arrays, end here. When the watchdog
    // restores, such a key is deleted.
    return record("null");
}

PlistValue::Dictionary encodeStateSnapshot(const SystemDockSnapshot& snapshot)
{
    PlistValue::Dictionary records;
    // The result has a record for every managed key, with "null" for those the snapshot lacks;
    // other entries in the snapshot are dropped.
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        auto it = snapshot.find(name);
        records.emplace(name, encodeSnapshotEntry(it == snapshot.end() ? PlistValue() : it->second));
    }
    return records;
}

PlistValue decodeSnapshotEntry(const PlistValue& record)
{
    // An invalid result means that the key has no value. That covers a malformed record and an
    // unknown type, whereas a known type with an unreadable value falls back to false, 0 or empty
    // text.
    if (!record.isDictionary())
        return {};
    const auto type = record.value(kType).asString();
    if (!type)
        return {};
    const PlistValue value = record.value(kValue);
    if (*type == u"bool")
        return PlistValue(parseBoolValue(value).value_or(false));
    if (*type == u"number")
        return PlistValue(parseDoubleValue(value).value_or(0.0));
    if (*type == u"string")
        return PlistValue(value.asString().value_or(QString()));
    return {};
}

SystemDockSnapshot decodeStateSnapshot(const PlistValue::Dictionary& records)
{
    SystemDockSnapshot snapshot;
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        auto it = records.find(name);
        PlistValue value = decodeSnapshotEntry(it == records.end() ? PlistValue() : it->second);
        // The marker takes the place of a missing value, so the snapshot has an entry for every
        // managed key and encodes to "null" again.
        snapshot.emplace(name, value.isValid() ? value : PlistValue(kSystemDockNullMarker));
    }
    return snapshot;
}

// ---- The state file ----

std::optional<qint32> SystemDockVisibilityState::ownerProcessID() const
{
    // The identifier is kept in 64 bits and checked before narrowing: a plain cast would turn
    // 4294967297 into 1, another process.
    if (ownerPID < std::numeric_limits<qint32>::min() || ownerPID > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(ownerPID);
}

std::optional<SystemDockVisibilityState> parseSystemDockVisibilityState(const QByteArray& bytes, StateReaderRules rules)
{
    auto root = plist::parse(bytes);
    if (!root || !root->isDictionary())
        return std::nullopt;
    SystemDockVisibilityState state;
    // The watchdog restores from this dictionary and dereferences it unchecked, so under its rules
    // a file without one is no state. Other readers get the state with `snapshot` unset.
    if (const PlistValue snapshot = root->value(QStringLiteral("snapshot")); snapshot.isDictionary())
        state.snapshot = snapshot.dictionary();
    else if (rules == StateReaderRules::watchdog)
        return std::nullopt;
    // Unreadable fields fall back to inactive, owner 0 and an empty session. An inactive state
    // never matches a run, so a damaged "active" makes the watchdog leave the Dock alone.
    state.active = parseBoolValue(root->value(QStringLiteral("active"))).value_or(false);
    state.ownerPID = parseIntegerValue(root->value(QStringLiteral("ownerPID"))).value_or(0);
    state.sessionID = root->value(QStringLiteral("sessionID")).asString().value_or(QString());
    return state;
}

std::optional<SystemDockVisibilityState> readSystemDockVisibilityState(const QString& path, StateReaderRules rules)
{
    // Any process may have left the file, and any file may lie there: a pipe would hold
    // the watchdog forever, and a huge file is no state this program wrote.
    QString error;
    outside_files::Failure failure = outside_files::Failure::none;
    const std::optional<QByteArray> bytes = outside_files::read(path, maximumStateFileBytes, &error, &failure);
    // Only these two refusals are logged. Other failures, such as a missing file, give no state
    // without a message.
    if (failure == outside_files::Failure::notRegularFile || failure == outside_files::Failure::tooLarge)
        Logger(QStringLiteral("SystemDockState")).error(QStringLiteral("Refused the state file: %1").arg(error));
    if (!bytes)
        return std::nullopt;
    return parseSystemDockVisibilityState(*bytes, rules);
}

QByteArray encodeSystemDockVisibilityState(bool active, qint64 ownerPID, const QString& sessionID, const SystemDockSnapshot& snapshot)
{
    PlistValue::Dictionary root {
        { QStringLiteral("active"), PlistValue(active) },
        { QStringLiteral("ownerPID"), PlistValue(ownerPID) },
        { QStringLiteral("sessionID"), PlistValue(sessionID) },
        { QStringLiteral("snapshot"), PlistValue(encodeStateSnapshot(snapshot)) },
    };
    return plist::toXml(PlistValue(std::move(root)));
}

bool writeSystemDockVisibilityState(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(folder);
        return false;
    }
    // The watchdog polls this file and stops watching when it does not parse, so a half-written
    // file must never be visible at `path`.
    return writeFileAtomically(path, bytes, error);
}

} // namespace palvo
