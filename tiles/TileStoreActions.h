#pragma once

#include "dock_model/Tile.h"

#include <QString>

namespace palvo {

// What a tap asks of the tile store about folders. The tile store resolves each
// folder's modes into its tile; these read them there, and expanding an application
// folder inline goes through the store's list of expanded folders.

FolderTileContentViewMode appFolderContentViewMode(const QString& tileID, const AppFolderTile& folder);
FolderTileContentViewMode folderContentViewMode(const QString& tileID, const FolderTile& folder);
// Expands the folder's members inline, or folds them back, and rebuilds the tiles.
void toggleInlineAppFolder(const QString& tileID, const AppFolderTile& folder);

} // namespace palvo
