/*
 * Holds the non-template part of loading and saving settings: the size bounds on stored values,
 * the log lines for values that cannot be used, the copy kept of such a value, and the persisted
 * form of a set of tile spans. On load, a value is checked against the bounds before it is
 * decoded, and one that fails either step is remembered in the setting. That remembered value
 * feeds the log line at load and is copied aside just before the first write to the key.
 */
#include "settings_store/Setting.h"

#include "foundation/Log.h"

#include <QJsonArray>
#include <QJsonObject>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("Settings"));
    return logger;
}

// Whether `text` takes more than the bound in UTF-8; its bytes are counted only when its
// length leaves a doubt.
bool textExceedsBound(const QString& text)
{
    // UTF-8 needs at least one byte for each UTF-16 unit, so a text with more units than the bound
    // is too long without encoding it.
    if (text.size() > setting_detail::kMaxStoredTextBytes)
        return true;
    // A UTF-16 unit takes at most three bytes in UTF-8. Up to 21845 units (65535 bytes at most)
    // therefore pass unencoded; from 21846 on, the text is encoded and its bytes counted.
    return text.size() * 3 > setting_detail::kMaxStoredTextBytes && text.toUtf8().size() > setting_detail::kMaxStoredTextBytes;
}

QString tooManyEntries(qsizetype entries)
{
    return QStringLiteral("%1 entries, more than the %2 a stored value may hold").arg(entries).arg(setting_detail::kMaxStoredListEntries);
}
QString textTooLong()
{
    return QStringLiteral("a text of more than the %1 bytes a stored value may hold").arg(setting_detail::kMaxStoredTextBytes);
}

} // namespace

void setting_detail::logUnusableValue(const QString& key, const PlistValue& found, const PlistValue& used)
{
    // One arg call fills all the placeholders together, so a %1 inside a described value is not
    // taken for a placeholder.
    log().error(QStringLiteral("Setting %1: the stored %2 is not a value it takes; using %3 instead")
                    .arg(key, plist::describe(found), used.isValid() ? plist::describe(used) : QStringLiteral("no value")));
}

// `load` calls this before its load rule runs, so the value reported as used is the default as it
// stood before that rule.
void SettingBase::logUnreadableValue(const PlistValue& used) const
{
    log().error(QStringLiteral("Setting %1: the stored %2 is not a value it takes%3; using %4 instead. The stored value stays, and "
                               "is copied to %5 before it is first written over")
                    .arg(key_, plist::describe(unreadable_), unreadableReason_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unreadableReason_),
                        used.isValid() ? plist::describe(used) : QStringLiteral("no value"), unreadableKey()));
}

// Walks the value depth first and returns the first excess found. The entry bound applies to each
// container separately, not to the total across nested ones.
std::optional<QString> setting_detail::exceedsStoredBounds(const PlistValue& stored)
{
    switch (stored.kind()) {
    case PlistValue::Kind::String:
        if (textExceedsBound(*stored.asString()))
            return textTooLong();
        return std::nullopt;
    case PlistValue::Kind::Data:
        if (stored.asData()->size() > kMaxStoredDataBytes)
            return QStringLiteral("data of %1 bytes, more than the %2 a stored value may hold").arg(stored.asData()->size()).arg(kMaxStoredDataBytes);
        return std::nullopt;
    case PlistValue::Kind::Array:
        // The count is checked before the elements are visited, so an oversized list is refused
        // without walking it.
        if (static_cast<qsizetype>(stored.array().size()) > kMaxStoredListEntries)
            return tooManyEntries(static_cast<qsizetype>(stored.array().size()));
        for (const PlistValue& element : stored.array())
            if (auto excess = exceedsStoredBounds(element))
                return excess;
        return std::nullopt;
    case PlistValue::Kind::Dictionary:
        if (static_cast<qsizetype>(stored.dictionary().size()) > kMaxStoredListEntries)
            return tooManyEntries(static_cast<qsizetype>(stored.dictionary().size()));
        // Keys obey the same bound as texts, and a key is checked before its value.
        for (const auto& [key, element] : stored.dictionary())
            if (auto excess = textExceedsBound(key) ? std::optional(textTooLong()) : exceedsStoredBounds(element))
                return excess;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Runs on JSON that has already been parsed; the size of the raw data was checked by the other
// overload before parsing.
std::optional<QString> setting_detail::exceedsStoredBounds(const QJsonValue& stored)
{
    if (stored.isString())
        return textExceedsBound(stored.toString()) ? std::optional(textTooLong()) : std::nullopt;
    if (stored.isArray()) {
        const QJsonArray array = stored.toArray();
        if (array.size() > kMaxStoredListEntries)
            return tooManyEntries(array.size());
        for (const QJsonValue& element : array)
            if (auto excess = exceedsStoredBounds(element))
                return excess;
        return std::nullopt;
    }
    if (stored.isObject()) {
        const QJsonObject object = stored.toObject();
        if (object.size() > kMaxStoredListEntries)
            return tooManyEntries(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            if (auto excess = textExceedsBound(it.key()) ? std::optional(textTooLong()) : exceedsStoredBounds(it.value()))
                return excess;
    }
    return std::nullopt;
}

// Must run before the key is written. Clearing the remembered value afterwards makes later writes
// skip the copy, so they cannot replace it with a newer value.
void SettingBase::keepUnreadableValue()
{
    if (!unreadable_.isValid())
        return;
    host_.defaults().set(unreadableKey(), unreadable_);
    unreadable_ = PlistValue();
    unreadableReason_.clear();
}

std::optional<std::set<TileSpan>> SettingValue<std::set<TileSpan>>::read(const PlistValue& stored)
{
    if (!stored.isArray())
        return std::nullopt;
    std::set<TileSpan> spans;
    for (const PlistValue& element : stored.array()) {
        const auto width = element.asInteger();
        if (!width)
            return std::nullopt;
        // Unknown widths are dropped and repeats collapse: [1, 1, 9] gives only the span of width
        // 1. A list that ends up empty is still a usable value, so the default is not taken.
        if (auto span = tileSpanFromRawValue(*width))
            spans.insert(*span);
    }
    return spans;
}

// An empty set is written as an empty list, not as the invalid value that removes a key. Widths
// skipped by `read` are not in the set, so the next write drops them from the store.
PlistValue SettingValue<std::set<TileSpan>>::write(const std::set<TileSpan>& value)
{
    PlistValue::Array widths;
    for (TileSpan span : value)
        widths.emplace_back(rawValue(span));
    return PlistValue(std::move(widths));
}

} // namespace palvo
