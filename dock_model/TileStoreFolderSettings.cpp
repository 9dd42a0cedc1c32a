// How each folder tile of the trailing section looks, lists and sorts its contents. The
// choices live in the folder's trailing item; a folder of the system Dock gets an item of
// its own the first time one of them changes.
#include "dock_model/TileStore.h"

#include "settings_store/PalvoPreferences.h"

namespace palvo {

// One of the three modes: its field in the stored item, in a folder tile, and its default.
template <class Mode>
struct TileStore::FolderModeField {
    // The item's value is optional: an empty one means no choice is stored, so the source tile or
    // the fallback decides.
    std::optional<Mode> TrailingTileItem::*item;
    // A folder tile carries a plain value, so a lookup that reaches one ends there.
    Mode FolderTile::*folder;
    Mode fallback;
};


QUrl TileStore::standardizedFileURL(const QUrl& url)
{
    return url.isLocalFile() ? url.adjusted(QUrl::NormalizePathSegments) : url;
}

// Expects standardizedURL to have gone through standardizedFileURL already; only the item's side
// is standardized here. The tile ID is tried first, then the item's own URL, then that of its
// source tile.
bool TileStore::trailingItemMatchesFolder(const TrailingTileItem& item, const QString& tileID, const QUrl& standardizedURL) const
{
    if (item.kind != TrailingTileItemKind::folder)
        return false;
    if (QStringLiteral("trailing:") + item.id == tileID)
        return true;
    // An item with a URL of its own is that folder, whatever its source tile says.
    if (item.folderURL)
        return standardizedFileURL(*item.folderURL) == standardizedURL;
    if (const auto source = sourceFolderTile(item))
        return standardizedFileURL(source->url) == standardizedURL;
    return false;
}

// Returns the first match together with a copy of its folder, so the result does not point into
// systemOtherTiles_.
std::optional<TileStore::SystemFolder> TileStore::systemFolderTileForURL(const QUrl& standardizedURL) const
{
    for (const Tile& tile : systemOtherTiles_)
        if (const FolderTile* folder = tile.content.folder(); folder && standardizedFileURL(folder->url) == standardizedURL)
            return SystemFolder { tile.id, *folder };
    return std::nullopt;
}

// The first matching item settles the answer: its own value, else that of its source tile, else
// the fallback. The system Dock's tiles are searched by URL only when no item matches.
template <class Mode>
Mode TileStore::folderMode(const QString& tileID, const QUrl& url, const FolderModeField<Mode>& field) const
{
    const QUrl standardized = standardizedFileURL(url);
    for (const TrailingTileItem& item : preferences_->trailingItems()) {
        if (!trailingItemMatchesFolder(item, tileID, standardized))
            continue;
        if (const std::optional<Mode>& own = item.*field.item)
            return *own;
        if (const auto source = sourceFolderTile(item))
            return (*source).*field.folder;
        return field.fallback;
    }
    if (const auto system = systemFolderTileForURL(standardized))
        return system->folder.*field.folder;
    return field.fallback;
}

// Edits a copy of the trailing items and stores the whole list in one go. With no matching item, a
// system Dock folder gets a new one; a folder known to neither is ignored.
template <class Mode>
void TileStore::setFolderMode(const QString& tileID, const QUrl& url, Mode mode, const FolderModeField<Mode>& field)
{
    const QUrl standardized = standardizedFileURL(url);
    std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
    for (TrailingTileItem& item : items) {
        if (!trailingItemMatchesFolder(item, tileID, standardized))
            continue;
        // The mode the folder shows now; choosing it again leaves an absent value absent.
        Mode current = field.fallback;
        if (const std::optional<Mode>& own = item.*field.item)
            current = *own;
        else if (const auto source = sourceFolderTile(item))
            current = (*source).*field.folder;
        if (current == mode)
            return;
        item.*field.item = mode;
        // The list is moved away here while the loop still refers to it, so the return must follow
        // at once.
        storeTrailingItems(std::move(items));
        return;
    }

    const std::optional<SystemFolder> system = systemFolderTileForURL(standardized);
    if (!system)
        return;
    TrailingTileItem item;
    // For a system tile with the ID x the item becomes folder:x, which trailingItemMatchesFolder
    // then recognizes under the tile ID trailing:folder:x.
    item.id = QStringLiteral("folder:") + system->tileID;
    item.kind = TrailingTileItemKind::folder;
    // No folderURL is set, so matching this item by URL goes through its source tile.
    item.sourceTileID = system->tileID;
    item.folderDisplayMode = system->folder.displayMode;
    item.folderContentViewMode = system->folder.contentViewMode;
    item.folderSortMode = FolderTileSortMode::dateAdded;
    // Must come after the three assignments above, or the copied or default value would overwrite
    // the chosen mode.
    item.*field.item = mode;
    // The new folder goes directly before the trash, or to the end of the list when there is none,
    // since find_if then returns end().
    const auto trash = std::find_if(items.begin(), items.end(), [](const TrailingTileItem& i) { return i.kind == TrailingTileItemKind::trash; });
    items.insert(trash, std::move(item));
    storeTrailingItems(std::move(items));
}

FolderTileDisplayMode TileStore::folderDisplayMode(const QString& tileID, const QUrl& url) const
{
    return folderMode(tileID, url, FolderModeField<FolderTileDisplayMode> { &TrailingTileItem::folderDisplayMode, &FolderTile::displayMode, FolderTileDisplayMode::contents });
}

FolderTileContentViewMode TileStore::folderContentViewMode(const QString& tileID, const QUrl& url) const
{
    return folderMode(tileID, url,
        FolderModeField<FolderTileContentViewMode> { &TrailingTileItem::folderContentViewMode, &FolderTile::contentViewMode, FolderTileContentViewMode::grid });
}

FolderTileSortMode TileStore::folderSortMode(const QString& tileID, const QUrl& url) const
{
    return folderMode(tileID, url, FolderModeField<FolderTileSortMode> { &TrailingTileItem::folderSortMode, &FolderTile::sortMode, FolderTileSortMode::dateAdded });
}

// The three setters must name the same fields and fallback as their getters; otherwise the check
// for an unchanged mode would compare with something other than what the folder shows.
void TileStore::setFolderDisplayMode(const QString& tileID, const QUrl& url, FolderTileDisplayMode mode)
{
    setFolderMode(tileID, url, mode, FolderModeField<FolderTileDisplayMode> { &TrailingTileItem::folderDisplayMode, &FolderTile::displayMode, FolderTileDisplayMode::contents });
}

void TileStore::setFolderContentViewMode(const QString& tileID, const QUrl& url, FolderTileContentViewMode mode)
{
    setFolderMode(tileID, url, mode,
        FolderModeField<FolderTileContentViewMode> { &TrailingTileItem::folderContentViewMode, &FolderTile::contentViewMode, FolderTileContentViewMode::grid });
}

void TileStore::setFolderSortMode(const QString& tileID, const QUrl& url, FolderTileSortMode mode)
{
    setFolderMode(tileID, url, mode, FolderModeField<FolderTileSortMode> { &TrailingTileItem::folderSortMode, &FolderTile::sortMode, FolderTileSortMode::dateAdded });
}

} // namespace palvo
