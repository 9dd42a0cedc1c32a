#include "settings_store/Setting.h"

#include "foundation/Log.h"

namespace palvo {

void setting_detail::logUnusableValue(const QString& key, const PlistValue& found, const PlistValue& used)
{
    static const Logger logger(QStringLiteral("Settings"));
    logger.error(QStringLiteral("Setting %1: the stored %2 is not a value it takes; using %3 instead")
                     .arg(key, plist::describe(found), used.isValid() ? plist::describe(used) : QStringLiteral("no value")));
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
        if (auto span = tileSpanFromRawValue(*width))
            spans.insert(*span);
    }
    return spans;
}

PlistValue SettingValue<std::set<TileSpan>>::write(const std::set<TileSpan>& value)
{
    PlistValue::Array widths;
    for (TileSpan span : value)
        widths.emplace_back(rawValue(span));
    return PlistValue(std::move(widths));
}

} // namespace palvo
