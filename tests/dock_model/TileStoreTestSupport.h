/*
 * Helpers shared by the tile store tests: builders for items and system Dock entries, setters that
 * write the preferences directly, and readers that reduce tiles and items to lists of IDs. The
 * setters bypass the store's own operations, so a test that then looks at tiles has to run the
 * event loop first, while the stored IDs can be read back at once. Equal lists of IDs say nothing
 * about an item's other fields; tests that care compare whole items.
 */
#pragma once

#include "dock_model/Tile.h"
#include "dock_model/TileStore.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/StoredDefaults.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QStringList>

namespace palvo::test {

inline QStringList ids(const QList<Tile>& tiles)
{
    QStringList result;
    for (const Tile& tile : tiles)
        result.append(tile.id);
    return result;
}

// The map's tile under `key` (tiles have no empty value for QHash::value).
inline std::optional<Tile> lookup(const QHash<QString, Tile>& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? std::nullopt : std::optional<Tile>(*it);
}

// Everything the store shows, Finder and dividers included, in order. The first call also creates
// the store if none exists yet.
inline QStringList shownIDs() { return ids(TileStore::shared().tiles().get()); }

inline PinnedTileItem appItem(const QString& bundleIdentifier) { return PinnedTileItem::makeApp(bundleIdentifier); }

// Leaves the display name unset and defaults to the grid view; pass inline_ for a folder that can
// expand in place.
inline PinnedTileItem folderItem(const QString& id, const QStringList& members,
    FolderTileContentViewMode mode = FolderTileContentViewMode::grid)
{
    PinnedTileItem item;
    item.id = id;
    item.kind = PinnedTileItemKind::appFolder;
    item.folderBundleIdentifiers = members;
    item.folderContentViewMode = mode;
    return item;
}

// The path is a plain local one, not a URL; QUrl::fromLocalFile adds the scheme and copes with
// spaces and quotes.
inline TrailingTileItem folderTrailingItem(const QString& id, const QString& path, std::optional<QString> name = std::nullopt)
{
    TrailingTileItem item;
    item.id = id;
    item.kind = TrailingTileItemKind::folder;
    item.folderURL = QUrl::fromLocalFile(path);
    item.folderDisplayName = std::move(name);
    return item;
}

// Replaces the whole list and accepts what the store itself might refuse, such as repeated IDs or
// incomplete widgets.
inline void setPinned(std::vector<PinnedTileItem> items) { PalvoPreferences::shared().pinnedItems.set(std::move(items)); }
inline void setTrailing(std::vector<TrailingTileItem> items) { PalvoPreferences::shared().trailingItems.set(std::move(items)); }

// The ids of the stored items.
inline QStringList pinnedItemIDs()
{
    QStringList result;
    for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems())
        result.append(item.id);
    return result;
}
inline QStringList trailingItemIDs()
{
    QStringList result;
    for (const TrailingTileItem& item : PalvoPreferences::shared().trailingItems())
        result.append(item.id);
    return result;
}

// Fills in nothing but ID and kind. The default ID is the same for each call, so tests that store
// several items pass their own.
inline PinnedTileItem pinnedOfKind(PinnedTileItemKind kind, const QString& id = QStringLiteral("custom:X"))
{
    PinnedTileItem item;
    item.id = id;
    item.kind = kind;
    return item;
}

inline TrailingTileItem trailingOfKind(TrailingTileItemKind kind, const QString& id = QStringLiteral("custom:X"))
{
    TrailingTileItem item;
    item.id = id;
    item.kind = kind;
    return item;
}

// One entry of the system Dock's "persistent-apps" or "persistent-others".
inline PlistValue dockEntry(const char* type, std::optional<qint64> guid, PlistValue::Dictionary data = {}, bool withData = true)
{
    // A null type, an empty guid or withData set to false leaves the key out altogether, which
    // allows incomplete entries. Empty data with withData set still adds an empty dictionary.
    PlistValue::Dictionary entry;
    if (type)
        entry.emplace(QStringLiteral("tile-type"), PlistValue(type));
    if (guid)
        entry.emplace(QStringLiteral("GUID"), PlistValue(*guid));
    if (withData)
        entry.emplace(QStringLiteral("tile-data"), PlistValue(std::move(data)));
    return PlistValue(std::move(entry));
}

inline PlistValue::Dictionary fileData(const QString& url)
{
    return { { QStringLiteral("_CFURLString"), PlistValue(url) }, { QStringLiteral("_CFURLStringType"), PlistValue(15) } };
}

} // namespace palvo::test
