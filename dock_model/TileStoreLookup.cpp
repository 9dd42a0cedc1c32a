// Finding the stored item behind a tile id, converting it for the other section, and the
// last steps every edit shares.
#include "dock_model/TileStore.h"

#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {

// A tile id is compared with the section's prefix and each stored item's id, and the first match
// yields an index, a copy of the item, or a scope telling which section holds it. Conversion
// starts from that scope: an item already in the wanted section is returned unchanged, any other
// is rebuilt if its kind exists there. Edits work on a copy of the stored list, then store it,
// refresh that section's tiles and rebuild the dock's list, in that order. The prefix lengths, 7
// here and 9 below, must follow the prefixes used when tiles are made.
bool isPinnedTileID(const QString& tileID, const PinnedTileItem& item)
{
    return tileID.size() == 7 + item.id.size() && tileID.startsWith(QLatin1StringView("pinned:")) && QStringView(tileID).mid(7) == item.id;
}

// For item id "a1" only the eleven characters "trailing:a1" match. Comparing sizes first settles
// most mismatches cheaply, and the views avoid building a string for every item on each search.
bool isTrailingTileID(const QString& tileID, const TrailingTileItem& item)
{
    return tileID.size() == 9 + item.id.size() && tileID.startsWith(QLatin1StringView("trailing:")) && QStringView(tileID).mid(9) == item.id;
}

// The kind an item keeps in the other section; none for the kinds only one section holds.
std::optional<PinnedTileItemKind> pinnedKind(TrailingTileItemKind kind)
{
    switch (kind) {
    case TrailingTileItemKind::widget: return PinnedTileItemKind::widget;
    case TrailingTileItemKind::smartStack: return PinnedTileItemKind::smartStack;
    case TrailingTileItemKind::spacer: return PinnedTileItemKind::spacer;
    case TrailingTileItemKind::flexibleSpacer: return PinnedTileItemKind::flexibleSpacer;
    case TrailingTileItemKind::divider: return PinnedTileItemKind::divider;
    case TrailingTileItemKind::folder:
    case TrailingTileItemKind::trash: return std::nullopt;
    }
    return std::nullopt;
}

// The reverse of pinnedKind for the five shared kinds. Both switches must be extended together, or
// an item could move to the other section and not come back.
std::optional<TrailingTileItemKind> trailingKind(PinnedTileItemKind kind)
{
    switch (kind) {
    case PinnedTileItemKind::widget: return TrailingTileItemKind::widget;
    case PinnedTileItemKind::smartStack: return TrailingTileItemKind::smartStack;
    case PinnedTileItemKind::spacer: return TrailingTileItemKind::spacer;
    case PinnedTileItemKind::flexibleSpacer: return TrailingTileItemKind::flexibleSpacer;
    case PinnedTileItemKind::divider: return TrailingTileItemKind::divider;
    case PinnedTileItemKind::app:
    case PinnedTileItemKind::appFolder:
    case PinnedTileItemKind::launchpad:
    case PinnedTileItemKind::startMenu: return std::nullopt;
    }
    return std::nullopt;
}

// `source` as an item of the other section, of `kind`, with the same id: a widget keeps
// its kind, owner and span (and cannot move without a kind and an owner), a smart stack
// the owners it leaves out.
template <class Target, class Source>
std::optional<Target> itemInOtherSection(const Source& source, std::optional<decltype(Target::kind)> kind)
{
    using Kind = decltype(Target::kind);
    if (!kind)
        return std::nullopt;
    // Starts from a fresh item, so whatever is not copied below keeps its default. A new field
    // that should survive a move has to be added here.
    Target item;
    item.id = source.id;
    item.kind = *kind;
    if (*kind == Kind::widget) {
        if (!source.widgetKind || !source.widgetOwnerBundleIdentifier)
            return std::nullopt;
        item.widgetKind = source.widgetKind;
        item.widgetOwnerBundleIdentifier = source.widgetOwnerBundleIdentifier;
        // May be empty: unlike kind and owner, a missing span does not stop the move, because the
        // tile conversion falls back to three.
        item.widgetSpan = source.widgetSpan;
    } else if (*kind == Kind::smartStack) {
        item.hiddenWidgetOwnerBundleIdentifiers = source.hiddenWidgetOwnerBundleIdentifiers;
    }
    return item;
}

} // namespace

// ---- The editing protocol's last steps ----

void TileStore::storePinnedItems(std::vector<PinnedTileItem> items)
{
    // rebuildTiles reads pinnedTiles_ and, for folder membership, the stored items, so both must
    // be current before it runs. Rebuilding before the refresh would publish the old section.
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

// The index holds only until the stored list changes. With repeated ids it names the first item,
// the one whose tile keepFirstOfEachID leaves in the dock.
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
    // Returned by value, so a caller can go on to edit or replace the stored list without losing
    // the item.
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
    // The order of the two searches cannot change the answer: an id starts with "pinned:" or
    // "trailing:", never both.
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
    // Tiles that no stored item backs, such as "running:" applications and minimized windows, end
    // here.
    if (!scope)
        return std::nullopt;
    // No kind check applies on this path, so an application or launchpad item already pinned is
    // returned although it has no trailing counterpart.
    if (const PinnedTileItem* pinned = scope->pinned())
        return *pinned;
    // The scope was built from one of the two items, so a scope without a pinned item has a
    // trailing one to dereference.
    const TrailingTileItem& source = *scope->trailing();
    return itemInOtherSection<PinnedTileItem>(source, pinnedKind(source.kind));
}

std::optional<TrailingTileItem> TileStore::trailingItemForTile(const Tile& tile) const
{
    const std::optional<ItemScope> scope = itemScopeForTileID(tile.id);
    if (!scope)
        return std::nullopt;
    if (const TrailingTileItem* trailing = scope->trailing())
        return *trailing;
    const PinnedTileItem& source = *scope->pinned();
    // For an application, application folder, launchpad or start menu, trailingKind gives none and
    // so does the conversion.
    return itemInOtherSection<TrailingTileItem>(source, trailingKind(source.kind));
}

// ---- Removal ----

void TileStore::removePinnedItem(const QString& tileID)
{
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    // Erases every item with this id, where a lookup stops at the first; otherwise a stored
    // duplicate would appear in place of the removed tile. With nothing erased, the preference is
    // not set and no rebuild runs.
    if (std::erase_if(items, [&tileID](const PinnedTileItem& item) { return isPinnedTileID(tileID, item); }) == 0)
        return;
    storePinnedItems(std::move(items));
}

void TileStore::removeTrailingItem(const QString& tileID)
{
    // Logged even when no item matches; the matching "After" line appears only if something was
    // removed.
    logTrailingItems(QStringLiteral("Before removeTrailingItem"));
    std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
    if (std::erase_if(items, [&tileID](const TrailingTileItem& item) { return isTrailingTileID(tileID, item); }) == 0)
        return;
    // The same steps as storeTrailingItems, written out so that the new list can be logged before
    // the tiles are refreshed.
    preferences_->trailingItems.set(std::move(items));
    logTrailingItems(QStringLiteral("After removeTrailingItem"));
    refreshTrailingTiles();
    rebuildTiles();
}

} // namespace palvo
