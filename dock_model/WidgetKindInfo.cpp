/*
 * Answers what title, spans and expanded size a widget kind has. Built-in kinds are settled by the
 * switches, while external kinds are looked up in the plug-in registry through one shared helper.
 * Nothing is cached here, so an answer can change when plug-ins come or go. resolveSpan then fits
 * a wanted span to such a list of supported ones.
 */
#include "dock_model/WidgetKindInfo.h"

#include "foundation/Localization.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <algorithm>

namespace palvo {

namespace {
// The result points into the registry's registration, so callers read it at once and do not keep
// it. Null means no plug-in is registered under the identifier.
const ExternalWidgetMetadata* pluginMetadata(const WidgetKind& kind)
{
    const ExternalWidgetRegistration* registration = ExternalWidgetRegistry::shared().registration(kind.externalIdentifier());
    return registration ? &registration->metadata : nullptr;
}
} // namespace

QString widgetKindTitle(const WidgetKind& kind)
{
    switch (kind.kindCase()) {
    case WidgetKind::Case::calendar:
        return localized(QStringLiteral("Calendar"));
    case WidgetKind::Case::calendarDate:
        return localized(QStringLiteral("Date"));
    case WidgetKind::Case::reminders:
        return localized(QStringLiteral("Reminders"));
    case WidgetKind::Case::batteries:
        return localized(QStringLiteral("Batteries"));
    case WidgetKind::Case::systemStatus:
        return localized(QStringLiteral("System Status"));
    case WidgetKind::Case::nowPlaying:
        return localized(QStringLiteral("Now Playing"));
    case WidgetKind::Case::weather:
        return localized(QStringLiteral("Weather"));
    case WidgetKind::Case::search:
        return localized(QStringLiteral("Search"));
    case WidgetKind::Case::external:
        break;
    }
    // The plug-in's name is returned as it is, without passing through localized().
    if (const auto* metadata = pluginMetadata(kind))
        return metadata->displayName;
    return kind.externalIdentifier();
}

std::vector<TileSpan> widgetKindSupportedSpans(const WidgetKind& kind)
{
    switch (kind.kindCase()) {
    case WidgetKind::Case::calendarDate:
        return { TileSpan::one };
    case WidgetKind::Case::external:
        if (const auto* metadata = pluginMetadata(kind))
            return metadata->supportedSpans;
        // Without a registration the kind shares the fallback of the built-in kinds below.
        break;
    default:
        break;
    }
    return { kAllTileSpans.begin(), kAllTileSpans.end() };
}

WidgetExpansionExtent widgetKindExpansionExtent(const WidgetKind& kind)
{
    switch (kind.kindCase()) {
    case WidgetKind::Case::nowPlaying:
        return { 5, 2 };
    case WidgetKind::Case::external:
        if (const auto* metadata = pluginMetadata(kind))
            return metadata->expansionExtent;
        break;
    default:
        break;
    }
    return { 3, 3 };
}

TileSpan resolveSpan(TileSpan span, const std::vector<TileSpan>& supported)
{
    if (std::find(supported.begin(), supported.end(), span) != supported.end())
        return span;
    // The empty check comes first because back() on an empty vector is undefined; a plug-in's list
    // may be empty.
    return supported.empty() ? TileSpan::one : supported.back();
}

} // namespace palvo
