/*
 * Default surfaces that open nothing: both present calls drop their request, without calling its
 * onClosed, and return false.
 */
#include "tiles/AppFolderSurfaces.h"

namespace palvo {

TileAppFolderSurfaces::~TileAppFolderSurfaces() = default;

bool TileAppFolderSurfaces::presentPopover(Request)
{
    return false;
}

void TileAppFolderSurfaces::dismissPopover(const QString&) { }

bool TileAppFolderSurfaces::presentListMenu(Request)
{
    return false;
}

void TileAppFolderSurfaces::dismissListMenu(const QString&) { }

} // namespace palvo
