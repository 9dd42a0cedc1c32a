#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"
#include "settings_store/model/JsonFields.h"

namespace palvo::json {

// The widget fields that pinned and trailing items both store, under the same keys: the
// widget's kind, owner and span, and the owners a smart stack leaves out.
template <class Item>
void encodeWidgetFields(JsonWriter& writer, const Item& item)
{
    if (item.widgetKind)
        writer.set(QStringLiteral("widgetKind"), item.widgetKind->toJson());
    writer.setOptional(QStringLiteral("widgetOwnerBundleIdentifier"), item.widgetOwnerBundleIdentifier);
    if (item.widgetSpan)
        writer.set(QStringLiteral("widgetSpan"), encodeTileSpan(*item.widgetSpan));
    writer.set(QStringLiteral("hiddenWidgetOwnerBundleIdentifiers"), encodeStrings(item.hiddenWidgetOwnerBundleIdentifiers));
}

// Strict, field by field in the order above: the first bad field fails the record.
template <class Item>
void decodeWidgetFields(const JsonReader& reader, Item& item)
{
    item.widgetKind = decodeOptional(reader, QStringLiteral("widgetKind"), WidgetKind::fromJson);
    item.widgetOwnerBundleIdentifier = reader.optionalString(QStringLiteral("widgetOwnerBundleIdentifier"));
    item.widgetSpan = decodeOptional(reader, QStringLiteral("widgetSpan"), decodeTileSpan);
    item.hiddenWidgetOwnerBundleIdentifiers = decodeRequired(reader, QStringLiteral("hiddenWidgetOwnerBundleIdentifiers"), decodeStrings);
}

} // namespace palvo::json
