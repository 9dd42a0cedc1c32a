/*
 * Reads view modes straight from the folder tiles and flips an app folder's inline expansion in
 * the shared tile store.
 */
#include "tiles/TileStoreActions.h"

#include "dock_model/TileStore.h"

namespace palvo {

FolderTileContentViewMode appFolderContentViewMode(const QString&, const AppFolderTile& folder) { return folder.contentViewMode; }

FolderTileContentViewMode folderContentViewMode(const QString&, const FolderTile& folder) { return folder.contentViewMode; }

void toggleInlineAppFolder(const QString&, const AppFolderTile& folder)
{
    TileStore& store = TileStore::shared();
    std::set<QString> expanded = store.expandedInlineAppFolderIDs();
    // erase() returns 0 when the folder was not expanded, so it is added instead. The set is
    // stored before the rebuild that follows.
    if (!expanded.erase(folder.identifier))
        expanded.insert(folder.identifier);
    store.setExpandedInlineAppFolderIDs(std::move(expanded));
    store.rebuildTiles();
}

} // namespace palvo
