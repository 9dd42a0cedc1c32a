/*
 * Creates trailing items, compares them and carries them to and from JSON. toJson and fromJson
 * name the same keys and leave the widget fields to a shared pair of templates, so a key changed
 * on one side must change on the other. Reading stops with an exception at the first bad field, so
 * a half-filled item does not reach the caller.
 */
#include "settings_store/model/TrailingTileItem.h"

#include "settings_store/model/JsonFields.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/WidgetItemJson.h"

namespace palvo {

namespace {
// Each call asks for an id of its own, so two spacers made one after the other remain separate
// items. Fields other than id and kind keep their defaults.
TrailingTileItem makeCustom(TrailingTileItemKind kind)
{
    TrailingTileItem item;
    item.id = makeCustomItemID();
    item.kind = kind;
    return item;
}

QUrl decodeURL(const QJsonValue& value, const QString& path)
{
    const QString text = json::toString(value, path);
    // Strict mode refuses malformed text, such as a bare "%zz", where Qt's default mode would try
    // to repair it. Only the syntax is checked: a relative text such as "folder" still passes.
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw JsonError(path, QStringLiteral("Invalid URL string."));
    return url;
}
} // namespace

TrailingTileItem TrailingTileItem::makeSmartStack(const QStringList& hiddenWidgetOwnerBundleIdentifiers)
{
    TrailingTileItem item = makeCustom(TrailingTileItemKind::smartStack);
    item.hiddenWidgetOwnerBundleIdentifiers = hiddenWidgetOwnerBundleIdentifiers;
    return item;
}

TrailingTileItem TrailingTileItem::makeTrash()
{
    TrailingTileItem item;
    // A fixed id instead of a new one, so two items made here compare equal.
    item.id = QStringLiteral("trash");
    item.kind = TrailingTileItemKind::trash;
    return item;
}

TrailingTileItem TrailingTileItem::makeSpacer() { return makeCustom(TrailingTileItemKind::spacer); }
TrailingTileItem TrailingTileItem::makeFlexibleSpacer() { return makeCustom(TrailingTileItemKind::flexibleSpacer); }
TrailingTileItem TrailingTileItem::makeDivider() { return makeCustom(TrailingTileItemKind::divider); }

bool TrailingTileItem::operator==(const TrailingTileItem& other) const
{
    // An unset URL stays nullopt, so it differs from a URL that is set but has empty text.
    const auto urlText = [](const std::optional<QUrl>& url) { return url ? std::optional(url->toString()) : std::nullopt; };
    return id == other.id && kind == other.kind && sourceTileID == other.sourceTileID
        && urlText(folderURL) == urlText(other.folderURL) && folderDisplayName == other.folderDisplayName
        && folderDisplayMode == other.folderDisplayMode && folderContentViewMode == other.folderContentViewMode
        && folderSortMode == other.folderSortMode && widgetKind == other.widgetKind
        && widgetOwnerBundleIdentifier == other.widgetOwnerBundleIdentifier && widgetSpan == other.widgetSpan
        && hiddenWidgetOwnerBundleIdentifiers == other.hiddenWidgetOwnerBundleIdentifiers;
}

QJsonValue TrailingTileItem::toJson() const
{
    JsonWriter writer;
    writer.set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), json::encodeEnum(kind))
        .setOptional(QStringLiteral("sourceTileID"), sourceTileID);
    if (folderURL)
        writer.set(QStringLiteral("folderURL"), folderURL->toString(QUrl::FullyEncoded));
    writer.setOptional(QStringLiteral("folderDisplayName"), folderDisplayName);
    if (folderDisplayMode)
        writer.set(QStringLiteral("folderDisplayMode"), json::encodeEnum(*folderDisplayMode));
    if (folderContentViewMode)
        writer.set(QStringLiteral("folderContentViewMode"), json::encodeEnum(*folderContentViewMode));
    if (folderSortMode)
        writer.set(QStringLiteral("folderSortMode"), json::encodeEnum(*folderSortMode));
    // Unset optionals leave their keys out, but the list of hidden owners is written even when
    // empty, because decodeWidgetFields requires its key.
    json::encodeWidgetFields(writer, *this);
    return writer;
}

TrailingTileItem TrailingTileItem::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    TrailingTileItem item;
    item.id = reader.string(QStringLiteral("id"));
    item.kind = json::decodeRequired(reader, QStringLiteral("kind"), json::decodeEnum<TrailingTileItemKind>);
    item.sourceTileID = reader.optionalString(QStringLiteral("sourceTileID"));
    item.folderURL = json::decodeOptional(reader, QStringLiteral("folderURL"), decodeURL);
    item.folderDisplayName = reader.optionalString(QStringLiteral("folderDisplayName"));
    item.folderDisplayMode = json::decodeOptional(reader, QStringLiteral("folderDisplayMode"), json::decodeEnum<FolderTileDisplayMode>);
    // This field has its own decoder although toJson writes it with the general encodeEnum, so the
    // decoder must accept every name that encodeEnum gives.
    item.folderContentViewMode = json::decodeOptional(reader, QStringLiteral("folderContentViewMode"), json::decodeFolderTileContentViewMode);
    item.folderSortMode = json::decodeOptional(reader, QStringLiteral("folderSortMode"), json::decodeEnum<FolderTileSortMode>);
    json::decodeWidgetFields(reader, item);
    return item;
}

} // namespace palvo
