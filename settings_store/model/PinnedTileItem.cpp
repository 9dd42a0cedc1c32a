/*
 * Builds pinned dock items and converts them to and from JSON. An application's id derives from
 * its bundle identifier, while the other factories give a fresh random one. Writing and reading go
 * field by field and hand the widget fields to a pair of helpers, so a change of keys must be made
 * on both sides. Neither direction checks that the fields present suit the item's kind.
 */
#include "settings_store/model/PinnedTileItem.h"

#include "foundation/Text.h"
#include "settings_store/model/JsonFields.h"
#include "settings_store/model/WidgetItemJson.h"

namespace palvo {

QString makeCustomItemID() { return QStringLiteral("custom:") + text::newUuidString(); }

// The same bundle identifier gives the same id each time, so two items made for one application
// cannot be told apart by id.
PinnedTileItem PinnedTileItem::makeApp(const QString& bundleIdentifier)
{
    PinnedTileItem item;
    item.id = QStringLiteral("app:") + bundleIdentifier;
    item.kind = PinnedTileItemKind::app;
    item.bundleIdentifier = bundleIdentifier;
    return item;
}

// Takes the new id and the kind from `makeCustom`, then fills in the widget fields. Two widgets of
// the same kind and owner therefore still have different ids.
PinnedTileItem PinnedTileItem::makeWidget(const WidgetKind& kind, const QString& ownerBundleIdentifier, TileSpan span)
{
    PinnedTileItem item = makeCustom(PinnedTileItemKind::widget);
    item.widgetKind = kind;
    item.widgetOwnerBundleIdentifier = ownerBundleIdentifier;
    item.widgetSpan = span;
    return item;
}

PinnedTileItem PinnedTileItem::makeCustom(PinnedTileItemKind kind)
{
    PinnedTileItem item;
    item.id = makeCustomItemID();
    item.kind = kind;
    return item;
}

QJsonValue PinnedTileItem::toJson() const
{
    JsonWriter writer;
    // The member list is written even when empty, for every kind of item, because `fromJson`
    // requires its key.
    writer.set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), json::encodeEnum(kind))
        .setOptional(QStringLiteral("bundleIdentifier"), bundleIdentifier)
        .setOptional(QStringLiteral("folderDisplayName"), folderDisplayName)
        .set(QStringLiteral("folderBundleIdentifiers"), json::encodeStrings(folderBundleIdentifiers));
    // An absent mode leaves its key out, which reads back as absent and not as a default.
    if (appFolderDisplayMode)
        writer.set(QStringLiteral("appFolderDisplayMode"), json::encodeEnum(*appFolderDisplayMode));
    if (folderContentViewMode)
        writer.set(QStringLiteral("folderContentViewMode"), json::encodeEnum(*folderContentViewMode));
    json::encodeWidgetFields(writer, *this);
    return writer;
}

PinnedTileItem PinnedTileItem::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    PinnedTileItem item;
    item.id = reader.string(QStringLiteral("id"));
    item.kind = json::decodeRequired(reader, QStringLiteral("kind"), json::decodeEnum<PinnedTileItemKind>);
    item.bundleIdentifier = reader.optionalString(QStringLiteral("bundleIdentifier"));
    item.folderDisplayName = reader.optionalString(QStringLiteral("folderDisplayName"));
    item.folderBundleIdentifiers = json::decodeRequired(reader, QStringLiteral("folderBundleIdentifiers"), json::decodeStrings);
    item.appFolderDisplayMode = json::decodeOptional(reader, QStringLiteral("appFolderDisplayMode"), json::decodeEnum<AppFolderTileDisplayMode>);
    // A missing or null key stays absent; a present but unknown text becomes `grid`. The display
    // mode above is stricter: an unknown text there fails the whole item.
    item.folderContentViewMode = json::decodeOptional(reader, QStringLiteral("folderContentViewMode"), json::decodeFolderTileContentViewMode);
    json::decodeWidgetFields(reader, item);
    return item;
}

} // namespace palvo
