// The one-time import of the system Dock's items into the stored pinned and trailing
// items, on the first launch with nothing stored.
#include "dock_model/TileStore.h"

#include "foundation/UserDefaults.h"
#include "platform/FavoriteApplications.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"

#include <QUuid>

namespace palvo {

void TileStore::importSystemDockPreferencesIfNeeded()
{
    const QString key = QString::fromLatin1(kHasImportedSystemDockPreferencesKey);
    if (defaults_->boolValue(key).value_or(false))
        return;
    // A stored list the settings could not read (one written by a newer Palvo, say) is
    // not empty: the import would write over what the user had.
    const auto empty = [](const auto& setting) { return setting.peek().empty() && !setting.holdsUnreadableValue(); };
    if (empty(preferences_->pinnedItems) && empty(preferences_->trailingItems)) {
        // A system Dock that cannot be read now is tried again at the next launch:
        // marking the import done here would lose it for good.
        if (!loadSystemDockTiles(true) && !importDesktopFavorites())
            return;
    }
    defaults_->set(key, PlistValue(true));
}

bool TileStore::importDesktopFavorites()
{
    const auto source = Platform::find<FavoriteApplications>();
    const std::optional<QList<DesktopFavorite>> favorites = source ? source->favorites() : std::nullopt;
    if (!favorites)
        return false;
    Workspace& workspace = Platform::get<Workspace>();
    QList<Tile> tiles;
    std::vector<TrailingTileItem> folders;
    for (qsizetype i = 0; i < favorites->size(); ++i) {
        const DesktopFavorite& favorite = favorites->at(i);
        if (favorite.kind == DesktopFavorite::Kind::folder) {
            // Folders stand in the trailing section, in the order the favourites give them.
            TrailingTileItem item;
            item.id = QStringLiteral("custom-folder:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            item.kind = TrailingTileItemKind::folder;
            item.folderURL = favorite.url;
            item.folderDisplayMode = FolderTileDisplayMode::contents;
            item.folderContentViewMode = FolderTileContentViewMode::grid;
            item.folderSortMode = FolderTileSortMode::dateAdded;
            folders.push_back(std::move(item));
            continue;
        }
        // The file manager stands first in the dock already, whatever the favourites say.
        const std::optional<QString> identifier = workspace.bundleIdentifierForBundle(favorite.url);
        if (!identifier || identifier->isEmpty() || *identifier == QLatin1StringView(kFinderBundleIdentifier))
            continue;
        tiles.append(Tile { QStringLiteral("favorite:%1").arg(i), AppTile { *identifier, *identifier, std::nullopt } });
    }
    importSystemDockPinnedItems(tiles);
    if (!folders.empty() && preferences_->trailingItems.peek().empty()) {
        folders.push_back(TrailingTileItem::makeTrash());
        preferences_->trailingItems.set(std::move(folders));
    }
    refreshPinnedTiles();
    refreshTrailingPreferencesIfNeeded();
    refreshTrailingTiles();
    rebuildTiles();
    return true;
}

void TileStore::importSystemDockPinnedItems(const QList<Tile>& systemDockAppTiles)
{
    if (!preferences_->pinnedItems.peek().empty())
        return;
    std::vector<PinnedTileItem> items;
    items.reserve(static_cast<std::size_t>(systemDockAppTiles.size()));
    for (const Tile& tile : systemDockAppTiles)
        if (auto item = pinnedItemFromTile(tile))
            items.push_back(std::move(*item));
    if (!items.empty())
        preferences_->pinnedItems.set(std::move(items));
}

void TileStore::refreshTrailingPreferencesIfNeeded()
{
    // Seeding replaces the whole list, so it happens only while nothing is stored.
    if (!preferences_->trailingItems.peek().empty())
        return;
    std::vector<TrailingTileItem> items;
    items.reserve(static_cast<std::size_t>(systemOtherTiles_.size()) + 1);
    for (const Tile& tile : systemOtherTiles_) {
        const FolderTile* folder = tile.content.folder();
        if (!folder)
            continue;
        TrailingTileItem item;
        item.id = QStringLiteral("folder:") + tile.id;
        item.kind = TrailingTileItemKind::folder;
        item.sourceTileID = tile.id;
        item.folderDisplayMode = folder->displayMode;
        item.folderContentViewMode = folder->contentViewMode;
        item.folderSortMode = FolderTileSortMode::dateAdded;
        items.push_back(std::move(item));
    }
    items.push_back(TrailingTileItem::makeTrash());
    preferences_->trailingItems.set(std::move(items));
    logTrailingItems(QStringLiteral("After refreshTrailingPreferencesIfNeeded seeded"));
}

std::optional<PinnedTileItem> TileStore::pinnedItemFromTile(const Tile& tile)
{
    if (const AppTile* app = tile.content.app()) {
        if (app->bundleIdentifier.isEmpty())
            return std::nullopt;
        return PinnedTileItem::makeApp(app->bundleIdentifier);
    }
    if (tile.content.is(TileContent::Case::spacer)) {
        PinnedTileItem item;
        item.id = tile.id;
        item.kind = PinnedTileItemKind::spacer;
        return item;
    }
    return std::nullopt;
}

} // namespace palvo
