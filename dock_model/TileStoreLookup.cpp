// Finding the stored item behind a tile id, converting it for the other section, and the
// last steps every edit shares.
#include "dock_model/TileStore.h"

#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {

bool isPinnedTileID(const QString& tileID, const PinnedTileItem& item)
{
    return tileID.size() == 7 + item.id.size() && tileID.startsWith(QLatin1StringView("pinned:")) && QStringView(tileID).mid(7) == item.id;
}

bool isTrailingTileID(const QString& tileID, const TrailingTileItem& item)
{
    return tileID.size() == 9 + item.id.size() && tileID.startsWith(QLatin1StringView("trailing:")) && QStringView(tileID).mid(9) == item.id;
}

} // namespace

// ---- The editing protocol's last steps ----

void TileStore::storePinnedItems(std::vector<PinnedTileItem> items)
{
    preferences_->pinnedItems.set(std::move(items));
    refreshPinnedTiles();
    rebuildTiles();
}

void TileStore::storeTrailingItems(std::vector<TrailingTileItem> items)
{
    preferences_->trailingItems.set(std::move(items));
    refreshTrailingTiles();
    rebuildTiles();
}

std::optional<std::size_t> TileStore::pinnedItemIndex(const QString& tileID) const
{
    const std::vector<PinnedTileItem>& items = preferences_->pinnedItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (isPinnedTileID(tileID, items[i]))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> TileStore::trailingItemIndex(const QString& tileID) const
{
    const std::vector<TrailingTileItem>& items = preferences_->trailingItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (isTrailingTileID(tileID, items[i]))
            return i;
    return std::nullopt;
}

// ---- Lookup ----

std::optional<PinnedTileItem> TileStore::pinnedItemForTileID(const QString& tileID) const
{
    if (const auto index = pinnedItemIndex(tileID))
        return preferences_->pinnedItems()[*index];
    return std::nullopt;
}

std::optional<TrailingTileItem> TileStore::trailingItemForTileID(const QString& tileID) const
{
    if (const auto index = trailingItemIndex(tileID))
        return preferences_->trailingItems()[*index];
    return std::nullopt;
}

std::optional<TileStore::ItemScope> TileStore::itemScopeForTileID(const QString& tileID) const
{
    if (auto pinned = pinnedItemForTileID(tileID))
        return ItemScope(std::move(*pinned));
    if (auto trailing = trailingItemForTileID(tileID))
        return ItemScope(std::move(*trailing));
    return std::nullopt;
}

// ---- Conversion between sections ----

std::optional<PinnedTileItem> TileStore::pinnedItemForTile(const Tile& tile) const
{
    const std::optional<ItemScope> scope = itemScopeForTileID(tile.id);
    if (!scope)
        return std::nullopt;
    if (const PinnedTileItem* pinned = scope->pinned())
        return *pinned;
    const TrailingTileItem& source = *scope->trailing();
    PinnedTileItem item;
    item.id = source.id;
    switch (source.kind) {
    case TrailingTileItemKind::widget:
        if (!source.widgetKind || !source.widgetOwnerBundleIdentifier)
            return std::nullopt;
        item.kind = PinnedTileItemKind::widget;
        item.widgetKind = source.widgetKind;
        item.widgetOwnerBundleIdentifier = source.widgetOwnerBundleIdentifier;
        item.widgetSpan = source.widgetSpan;
        return item;
    case TrailingTileItemKind::smartStack:
        item.kind = PinnedTileItemKind::smartStack;
        item.hiddenWidgetOwnerBundleIdentifiers = source.hiddenWidgetOwnerBundleIdentifiers;
        return item;
    case TrailingTileItemKind::spacer:
        item.kind = PinnedTileItemKind::spacer;
        return item;
    case TrailingTileItemKind::flexibleSpacer:
        item.kind = PinnedTileItemKind::flexibleSpacer;
        return item;
    case TrailingTileItemKind::divider:
        item.kind = PinnedTileItemKind::divider;
        return item;
    case TrailingTileItemKind::folder:
    case TrailingTileItemKind::trash:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TrailingTileItem> TileStore::trailingItemForTile(const Tile& tile) const
{
    const std::optional<ItemScope> scope = itemScopeForTileID(tile.id);
    if (!scope)
        return std::nullopt;
    if (const TrailingTileItem* trailing = scope->trailing())
        return *trailing;
    const PinnedTileItem& source = *scope->pinned();
    TrailingTileItem item;
    item.id = source.id;
    switch (source.kind) {
    case PinnedTileItemKind::widget:
        if (!source.widgetKind || !source.widgetOwnerBundleIdentifier)
            return std::nullopt;
        item.kind = TrailingTileItemKind::widget;
        item.widgetKind = source.widgetKind;
        item.widgetOwnerBundleIdentifier = source.widgetOwnerBundleIdentifier;
        item.widgetSpan = source.widgetSpan;
        return item;
    case PinnedTileItemKind::smartStack:
        item.kind = TrailingTileItemKind::smartStack;
        item.hiddenWidgetOwnerBundleIdentifiers = source.hiddenWidgetOwnerBundleIdentifiers;
        return item;
    case PinnedTileItemKind::spacer:
        item.kind = TrailingTileItemKind::spacer;
        return item;
    case PinnedTileItemKind::flexibleSpacer:
        item.kind = TrailingTileItemKind::flexibleSpacer;
        return item;
    case PinnedTileItemKind::divider:
        item.kind = TrailingTileItemKind::divider;
        return item;
    case PinnedTileItemKind::app:
    case PinnedTileItemKind::appFolder:
    case PinnedTileItemKind::launchpad:
    case PinnedTileItemKind::startMenu:
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Removal ----

void TileStore::removePinnedItem(const QString& tileID)
{
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    if (std::erase_if(items, [&tileID](const PinnedTileItem& item) { return isPinnedTileID(tileID, item); }) == 0)
        return;
    storePinnedItems(std::move(items));
}

void TileStore::removeTrailingItem(const QString& tileID)
{
    logTrailingItems(QStringLiteral("Before removeTrailingItem"));
    std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
    if (std::erase_if(items, [&tileID](const TrailingTileItem& item) { return isTrailingTileID(tileID, item); }) == 0)
        return;
    preferences_->trailingItems.set(std::move(items));
    logTrailingItems(QStringLiteral("After removeTrailingItem"));
    refreshTrailingTiles();
    rebuildTiles();
}

} // namespace palvo
