/*
 * Stores a whole dock profile as one JSON object and reads it back. The element types do their own
 * coding, and the shared JSON helpers apply it across each list. Reading goes key by key into a
 * default profile, and an error thrown on the way leaves the caller with no profile rather than a
 * half-filled one.
 */
#include "dock_model/model/DockProfile.h"

#include "settings_store/model/JsonFields.h"

namespace palvo {

QJsonValue DockProfile::toJson() const
{
    QJsonArray triggerArray;
    for (const ProfileTrigger& trigger : triggers)
        triggerArray.append(trigger.toJson());
    return JsonWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("symbolName"), symbolName)
        .setDate(QStringLiteral("dateCreated"), dateCreated)
        .set(QStringLiteral("pinnedItems"), json::encodeArray(pinnedItems))
        .set(QStringLiteral("trailingItems"), json::encodeArray(trailingItems))
        .set(QStringLiteral("widgetPlacements"), json::encodeArray(widgetPlacements))
        .set(QStringLiteral("appWidgetDisplays"), json::encodeArray(appWidgetDisplays))
        .set(QStringLiteral("hiddenAppBundleIdentifiers"), json::encodeStrings(hiddenAppBundleIdentifiers))
        .set(QStringLiteral("triggers"), triggerArray);
}

DockProfile DockProfile::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // Turns an element decoder into a decoder for a required array under the given key. Both
    // captures are references, which is enough because the inner lambda is used only during this
    // call.
    const auto listOf = [&reader](const QString& key, auto decode) {
        return json::decodeRequired(reader, key, [&decode](const QJsonValue& v, const QString& p) {
            return json::decodeArray(v, p, decode);
        });
    };
    // The order of these reads decides which key is reported when several are bad.
    DockProfile profile;
    profile.id = reader.string(QStringLiteral("id"));
    profile.name = reader.string(QStringLiteral("name"));
    profile.symbolName = reader.string(QStringLiteral("symbolName"));
    profile.dateCreated = reader.date(QStringLiteral("dateCreated"));
    profile.pinnedItems = listOf(QStringLiteral("pinnedItems"), PinnedTileItem::fromJson);
    profile.trailingItems = listOf(QStringLiteral("trailingItems"), TrailingTileItem::fromJson);
    profile.widgetPlacements = listOf(QStringLiteral("widgetPlacements"), WidgetPlacement::fromJson);
    profile.appWidgetDisplays = listOf(QStringLiteral("appWidgetDisplays"), AppWidgetDisplay::fromJson);
    profile.hiddenAppBundleIdentifiers = json::decodeRequired(reader, QStringLiteral("hiddenAppBundleIdentifiers"), json::decodeStrings);
    // Data without triggers is accepted and keeps the empty default list, but a value that is
    // present must decode like the other lists.
    if (reader.hasValue(QStringLiteral("triggers")))
        profile.triggers = listOf(QStringLiteral("triggers"), ProfileTrigger::fromJson);
    return profile;
}

} // namespace palvo
