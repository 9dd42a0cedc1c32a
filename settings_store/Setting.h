#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Observation.h"
#include "foundation/UserDefaults.h"
#include "settings_store/model/JsonFields.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace palvo {

// ---- Persisted forms ----
//
// SettingValue<T> says how a value of type T is read from and written to the user
// defaults, when two values count as equal (the write protocol's test), when they are
// the very same value (the clamp's fixed-point test, where a NaN is the same as a NaN)
// and whether an optional value is present (for the override marks).
//
//   static std::optional<T> read(const PlistValue&);   none: missing or unusable
//   static PlistValue write(const T&);                  invalid: remove the key
// JSON forms also say why a value does not decode: read(const PlistValue&, QString* why).

template <class T>
struct SettingValue;

template <class T>
concept JsonRecord = requires(const T& value, const QJsonValue& json, const QString& path) {
    { value.toJson() } -> std::convertible_to<QJsonValue>;
    { T::fromJson(json, path) } -> std::same_as<T>;
};

template <class E>
concept StoredEnumeration = std::is_enum_v<E> && requires { EnumTraits<E>::cases; };

namespace setting_detail {
// One line for a stored value a setting cannot use: the key, what was found and the value
// used in its place.
void logUnusableValue(const QString& key, const PlistValue& found, const PlistValue& used);

// The most a stored value may hold, far above any real use: a value beyond them is
// refused whole (the setting takes its default, as for any unusable value) rather than
// read into a dock of a million tiles or cut short.
inline constexpr qsizetype kMaxStoredListEntries = 10000; // per list (and per record's keys)
inline constexpr qsizetype kMaxStoredTextBytes = 65536; // per text, in UTF-8
inline constexpr qsizetype kMaxStoredDataBytes = 16 * 1024 * 1024; // per data value (the JSON forms)
// Why `stored` (a property-list value, or a JSON value decoded from stored data) goes
// beyond the bounds; none when it keeps them.
std::optional<QString> exceedsStoredBounds(const PlistValue& stored);
std::optional<QString> exceedsStoredBounds(const QJsonValue& stored);

inline bool sameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// JSON data: a value that cannot be encoded removes the key; data that does not decode
// reads as missing, with the reason in `why`.
template <class T, class Decode>
std::optional<T> readJsonData(const PlistValue& stored, Decode decode, QString* why)
{
    const auto data = stored.asData();
    if (!data)
        return std::nullopt;
    try {
        const QJsonValue json = json::parse(*data);
        if (auto excess = exceedsStoredBounds(json)) {
            if (why)
                *why = *excess;
            return std::nullopt;
        }
        return decode(json, QString());
    } catch (const JsonError& error) {
        if (why)
            *why = error.description();
        return std::nullopt;
    }
}
inline PlistValue writeJsonData(const QJsonValue& value)
{
    if (auto data = json::encodeIfEncodable(value))
        return PlistValue(*data);
    return PlistValue();
}
} // namespace setting_detail

// Values that are never absent: equality is the type's own, and they are always present.
template <class T>
struct PlainSettingValue {
    static bool equal(const T& a, const T& b) { return a == b; }
    static bool identical(const T& a, const T& b) { return a == b; }
    static bool isPresent(const T&) { return true; }
};

template <>
struct SettingValue<double> : PlainSettingValue<double> {
    static std::optional<double> read(const PlistValue& stored) { return stored.asReal(); }
    static PlistValue write(double value) { return value; }
    static bool identical(double a, double b) { return setting_detail::sameDouble(a, b); }
};

template <>
struct SettingValue<bool> : PlainSettingValue<bool> {
    static std::optional<bool> read(const PlistValue& stored) { return stored.asBool(); }
    static PlistValue write(bool value) { return value; }
};

template <>
struct SettingValue<qint64> : PlainSettingValue<qint64> {
    static std::optional<qint64> read(const PlistValue& stored) { return stored.asInteger(); }
    static PlistValue write(qint64 value) { return value; }
};

// 16-bit key codes: a stored integer outside 0...65535 is unusable.
template <>
struct SettingValue<std::uint16_t> : PlainSettingValue<std::uint16_t> {
    static std::optional<std::uint16_t> read(const PlistValue& stored)
    {
        const auto value = stored.asInteger();
        if (!value || *value < 0 || *value > 65535)
            return std::nullopt;
        return static_cast<std::uint16_t>(*value);
    }
    static PlistValue write(std::uint16_t value) { return static_cast<qint64>(value); }
};

template <StoredEnumeration E>
struct SettingValue<E> : PlainSettingValue<E> {
    static std::optional<E> read(const PlistValue& stored)
    {
        const auto text = stored.asString();
        return text ? enumFromRawValue<E>(*text) : std::nullopt;
    }
    static PlistValue write(E value) { return rawValue(value); }
};

template <>
struct SettingValue<QStringList> : PlainSettingValue<QStringList> {
    static std::optional<QStringList> read(const PlistValue& stored) { return stored.asStringList(); }
    static PlistValue write(const QStringList& value) { return PlistValue(value); }
};

// A record kept as JSON data (keyboard shortcuts).
template <JsonRecord R>
struct SettingValue<R> : PlainSettingValue<R> {
    static std::optional<R> read(const PlistValue& stored, QString* why = nullptr)
    {
        return setting_detail::readJsonData<R>(stored, R::fromJson, why);
    }
    static PlistValue write(const R& value) { return setting_detail::writeJsonData(value.toJson()); }
};

// A list of records kept as one JSON array; one bad element makes the whole value unusable.
template <JsonRecord R>
struct SettingValue<std::vector<R>> : PlainSettingValue<std::vector<R>> {
    static std::optional<std::vector<R>> read(const PlistValue& stored, QString* why = nullptr)
    {
        return setting_detail::readJsonData<std::vector<R>>(
            stored, [](const QJsonValue& value, const QString& path) { return json::decodeArray(value, path, R::fromJson); }, why);
    }
    static PlistValue write(const std::vector<R>& value) { return setting_detail::writeJsonData(json::encodeArray(value)); }
};

// Optional reals: none removes the key.
template <>
struct SettingValue<std::optional<double>> {
    using T = std::optional<double>;
    static std::optional<T> read(const PlistValue& stored)
    {
        const auto value = stored.asReal();
        return value ? T(value) : std::nullopt;
    }
    static PlistValue write(const T& value) { return value ? PlistValue(*value) : PlistValue(); }
    static bool equal(const T& a, const T& b) { return json::sameReal(a, b); }
    static bool identical(const T& a, const T& b) { return a.has_value() == b.has_value() && (!a || setting_detail::sameDouble(*a, *b)); }
    static bool isPresent(const T& value) { return value.has_value(); }
};

// Optional texts (file paths): none and the empty text remove the key.
template <>
struct SettingValue<std::optional<QString>> {
    using T = std::optional<QString>;
    static std::optional<T> read(const PlistValue& stored)
    {
        const auto value = stored.asString();
        return value ? T(value) : std::nullopt;
    }
    static PlistValue write(const T& value) { return value && !value->isEmpty() ? PlistValue(*value) : PlistValue(); }
    static bool equal(const T& a, const T& b) { return a == b; }
    static bool identical(const T& a, const T& b) { return a == b; }
    static bool isPresent(const T& value) { return value && !value->isEmpty(); }
};

// An optional record kept as JSON data (colours): none removes the key.
template <JsonRecord R>
struct SettingValue<std::optional<R>> {
    using T = std::optional<R>;
    static std::optional<T> read(const PlistValue& stored, QString* why = nullptr)
    {
        auto value = setting_detail::readJsonData<R>(stored, R::fromJson, why);
        return value ? T(std::move(value)) : std::nullopt;
    }
    static PlistValue write(const T& value) { return value ? setting_detail::writeJsonData(value->toJson()) : PlistValue(); }
    static bool equal(const T& a, const T& b) { return a == b; }
    static bool identical(const T& a, const T& b) { return a == b; }
    static bool isPresent(const T& value) { return value.has_value(); }
};

// A set of spans kept as a list of widths. A list holding anything but integers is
// unusable; integers outside 1...4 are skipped.
template <>
struct SettingValue<std::set<TileSpan>> : PlainSettingValue<std::set<TileSpan>> {
    using T = std::set<TileSpan>;
    static std::optional<T> read(const PlistValue& stored);
    static PlistValue write(const T& value);
};

// ---- Settings ----

class SettingBase;

// What a setting needs of the store that owns it.
class SettingsHost {
public:
    virtual ObservationRegistrar& registrar() = 0;
    virtual UserDefaults& defaults() = 0;
    virtual void markAppearanceKeyOverridden(const QString& key) = 0;
    virtual void unmarkAppearanceKeyOverridden(const QString& key) = 0;
    virtual void addSetting(SettingBase* setting) = 0;

protected:
    ~SettingsHost() = default;
};

// How a change of a setting touches the user's override marks.
enum class OverrideMarking {
    none, // not an appearance setting
    mark, // every change marks the key
    markWhenPresent, // a present value marks the key; none (or the empty path) unmarks it
};

// One line of the settings table: the key, the default and the rules of one setting.
template <class T>
struct SettingDefinition {
    const char* key;
    // Absent: the type's empty value (0, false, none, an empty list).
    std::optional<T> defaultValue = std::nullopt;
    OverrideMarking marking = OverrideMarking::none;
    // Brings a stored value into the setting's range at load (nothing is written).
    std::function<T(const T&)> loadRule = nullptr;
    // After an assignment: a result that differs from the value assigned is assigned in
    // its place (a second, observed change that writes the corrected value). The rule
    // must return a value it leaves unchanged, so the correction ends after one step.
    std::function<T(const T&)> assignRule = nullptr;
    // An assignment it refuses is ignored altogether.
    std::function<bool(const T&)> accepts = nullptr;
    // The default when it depends on something outside the table.
    std::function<T()> computedDefault = nullptr;
    // The setting's side effects, after its key was written and marked.
    std::function<void()> didChange = nullptr;
};

class SettingBase {
public:
    SettingBase(SettingsHost& host, const char* key)
        : host_(host)
        , key_(QString::fromLatin1(key))
        , id_(host.registrar().makePropertyID())
    {
        host.addSetting(this);
    }
    virtual ~SettingBase() = default;
    SettingBase(const SettingBase&) = delete;
    SettingBase& operator=(const SettingBase&) = delete;

    const QString& key() const { return key_; }
    // Where a stored value the setting could not use is copied before the setting first
    // writes over it: "<key>.unreadable".
    QString unreadableKey() const { return key_ + QStringLiteral(".unreadable"); }
    // Whether the key holds a value the setting could not use (and has not written over
    // yet): such a key is not empty, whatever value the setting took in its place.
    bool holdsUnreadableValue() const { return unreadable_.isValid(); }
    // Reads the stored value, or takes the default; notifies nobody and writes nothing.
    virtual void load() = 0;
    // Another process changed the stored value: reads it as `load` does and, when the
    // value differs, tells the observers and runs the setting's side effects. The key is
    // not written back.
    virtual void takeInStoredValue() = 0;

protected:
    // Reads `found` with the persisted form `Value`; a value it cannot use (beyond the
    // bounds, or not of its form) gives none and is remembered with the reason.
    template <class Value>
    auto readStored(const PlistValue& found) -> decltype(Value::read(found))
    {
        unreadable_ = PlistValue();
        unreadableReason_.clear();
        decltype(Value::read(found)) value;
        if (!found.isValid())
            return value;
        if (auto excess = setting_detail::exceedsStoredBounds(found))
            unreadableReason_ = *excess;
        else if constexpr (requires(const PlistValue& stored, QString* why) { Value::read(stored, why); })
            value = Value::read(found, &unreadableReason_);
        else
            value = Value::read(found);
        if (!value)
            unreadable_ = found;
        return value;
    }
    // One line for the stored value the setting could not use: what was found, why, the
    // value used in its place and where the stored one will be kept.
    void logUnreadableValue(const PlistValue& used) const;
    // Before the first write over a value the setting could not use, keeps a copy of it.
    void keepUnreadableValue();

    SettingsHost& host_;
    QString key_;
    PropertyID id_;
    // The stored value the setting could not use, until it writes over it.
    PlistValue unreadable_;
    // Why it could not (for the log).
    QString unreadableReason_;
};

// One observable, persisted setting. Reads are tracked; `set` follows the store's write
// protocol:
//   1. a value equal to the current one is stored silently and nothing is written;
//   2. otherwise observers are told, the value is stored,
//   3. the assign rule may replace it (through this protocol again), else the key is
//      written in its persisted form,
//   4. the key is marked or unmarked, and the setting's side effects run.
template <class T>
class Setting final : public SettingBase {
public:
    using Value = SettingValue<T>;

    Setting(SettingsHost& host, SettingDefinition<T> definition)
        : SettingBase(host, definition.key)
        , definition_(std::move(definition))
        , value_(definition_.defaultValue.value_or(T()))
    {
    }

    const T& get() const
    {
        host_.registrar().access(id_);
        return value_;
    }
    const T& operator()() const { return get(); }
    // The value without registering a read.
    const T& peek() const { return value_; }

    void set(T value)
    {
        if (definition_.accepts && !definition_.accepts(value))
            return;
        if (Value::equal(value_, value)) {
            value_ = std::move(value);
            return;
        }
        // Observers told now still read the old value.
        host_.registrar().willSet(id_);
        value_ = std::move(value);
        handleChange();
    }

    // A change in place (one field of a record, one element of a list) is a write of the
    // whole value.
    template <class Mutation>
    void modify(Mutation&& mutation)
    {
        T copy = value_;
        std::forward<Mutation>(mutation)(copy);
        set(std::move(copy));
    }

    // The value the setting takes when its key is missing.
    T defaultValue() const { return definition_.computedDefault ? definition_.computedDefault() : definition_.defaultValue.value_or(T()); }

    void load() override
    {
        const PlistValue found = host_.defaults().object(key_);
        std::optional<T> stored = readStored<Value>(found);
        T value = stored ? std::move(*stored) : defaultValue();
        if (holdsUnreadableValue())
            logUnreadableValue(Value::write(value));
        if (definition_.loadRule)
            value = definition_.loadRule(value);
        value_ = std::move(value);
    }

    void takeInStoredValue() override
    {
        const T previous = value_;
        load();
        if (Value::equal(previous, value_))
            return;
        T next = std::move(value_);
        value_ = previous;
        // Observers told now still read the old value.
        host_.registrar().willSet(id_);
        value_ = std::move(next);
        if (definition_.didChange)
            definition_.didChange();
    }

    PropertyID id() const { return id_; }

private:
    void handleChange()
    {
        if (definition_.assignRule) {
            T corrected = definition_.assignRule(value_);
            if (!Value::identical(corrected, value_)) {
                set(std::move(corrected));
                return;
            }
        }
        keepUnreadableValue();
        host_.defaults().set(key_, Value::write(value_));
        switch (definition_.marking) {
        case OverrideMarking::none:
            break;
        case OverrideMarking::mark:
            host_.markAppearanceKeyOverridden(key_);
            break;
        case OverrideMarking::markWhenPresent:
            if (Value::isPresent(value_))
                host_.markAppearanceKeyOverridden(key_);
            else
                host_.unmarkAppearanceKeyOverridden(key_);
            break;
        }
        if (definition_.didChange)
            definition_.didChange();
    }

    SettingDefinition<T> definition_;
    T value_;
};

// ---- Rules used by the table ----
// Each returns a value it leaves unchanged (a NaN becomes the lower bound), so an assign
// rule built from them corrects a value in one step.

inline std::function<double(const double&)> atLeast(double lower)
{
    return [lower](const double& v) { return v >= lower ? v : lower; };
}
inline std::function<double(const double&)> within(double lower, double upper)
{
    return [lower, upper](const double& v) { return v >= lower ? (v <= upper ? v : upper) : lower; };
}
inline std::function<qint64(const qint64&)> atLeastInteger(qint64 lower)
{
    return [lower](const qint64& v) { return v >= lower ? v : lower; };
}
inline std::function<bool(const double&)> isNumber()
{
    return [](const double& v) { return !std::isnan(v); };
}

} // namespace palvo
