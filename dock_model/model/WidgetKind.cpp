/*
 * Translates between widget kinds and the single string that stands for each of them in JSON and
 * in identifiers. A built-in kind is coded by its bare name and a plug-in kind by a prefix and its
 * identifier. Both directions must agree: the names in the table used for reading have to match
 * those in the switch used for writing, or a stored kind would not read back as itself.
 */
#include "dock_model/model/WidgetKind.h"

#include "foundation/Json.h"

#include <array>

namespace palvo {

namespace {
// Pairs a case with its coded text for decoding; the external case has no row because its text
// varies.
struct BuiltIn {
    WidgetKind::Case kind;
    QLatin1StringView raw;
};
// In case order; decoding compares against them in this order.
constexpr std::array<BuiltIn, 8> kBuiltIns { {
    { WidgetKind::Case::calendar, QLatin1StringView("calendar") },
    { WidgetKind::Case::calendarDate, QLatin1StringView("calendarDate") },
    { WidgetKind::Case::reminders, QLatin1StringView("reminders") },
    { WidgetKind::Case::batteries, QLatin1StringView("batteries") },
    { WidgetKind::Case::systemStatus, QLatin1StringView("systemStatus") },
    { WidgetKind::Case::nowPlaying, QLatin1StringView("nowPlaying") },
    { WidgetKind::Case::weather, QLatin1StringView("weather") },
    { WidgetKind::Case::search, QLatin1StringView("search") },
} };
} // namespace

WidgetKind WidgetKind::external(QString pluginIdentifier) { return WidgetKind(Case::external, std::move(pluginIdentifier)); }

WidgetKind WidgetKind::builtIn(Case kind)
{
    // An external kind made here would have no identifier. The check runs only in builds where
    // Q_ASSERT is active.
    Q_ASSERT(kind != Case::external);
    return WidgetKind(kind);
}

QString WidgetKind::id() const { return widgetKindRawValue(*this); }

QString widgetKindRawValue(const WidgetKind& kind)
{
    // Static texts: the tile list makes widget identifiers from these on every rebuild.
    switch (kind.kindCase()) {
    case WidgetKind::Case::calendar:
        return QStringLiteral("calendar");
    case WidgetKind::Case::calendarDate:
        return QStringLiteral("calendarDate");
    case WidgetKind::Case::reminders:
        return QStringLiteral("reminders");
    case WidgetKind::Case::batteries:
        return QStringLiteral("batteries");
    case WidgetKind::Case::systemStatus:
        return QStringLiteral("systemStatus");
    case WidgetKind::Case::nowPlaying:
        return QStringLiteral("nowPlaying");
    case WidgetKind::Case::weather:
        return QStringLiteral("weather");
    case WidgetKind::Case::search:
        return QStringLiteral("search");
    case WidgetKind::Case::external:
        // Leaves the switch for the prefixed form below, the one result that has to be put
        // together at run time.
        break;
    }
    return QLatin1StringView(kExternalWidgetKindPrefix) + kind.externalIdentifier();
}

std::optional<WidgetKind> widgetKindFromRawValue(const QString& raw)
{
    const QLatin1StringView prefix(kExternalWidgetKindPrefix);
    // The prefix is tested first, so "external:calendar" gives a plug-in kind with the identifier
    // "calendar", not the built-in calendar.
    if (raw.startsWith(prefix)) {
        // The rest is taken verbatim, even when it looks like a coded kind itself.
        QString identifier = raw.mid(prefix.size());
        if (identifier.isEmpty())
            return std::nullopt;
        return WidgetKind::external(std::move(identifier));
    }
    // Whole strings are compared, case included: "calendarDate" does not match "calendar", and
    // "Calendar" matches nothing.
    for (const auto& builtIn : kBuiltIns)
        if (raw == builtIn.raw)
            return WidgetKind::builtIn(builtIn.kind);
    return std::nullopt;
}

QJsonValue WidgetKind::toJson() const { return widgetKindRawValue(*this); }

WidgetKind WidgetKind::fromJson(const QJsonValue& value, const QString& path)
{
    const QString raw = json::toString(value, path);
    if (auto kind = widgetKindFromRawValue(raw))
        return *kind;
    throw JsonError(path, QStringLiteral("Unknown WidgetKind rawValue: ") + raw);
}

} // namespace palvo
