/*
 * Forwards the tile and modifier flags to the shared menu catalog and returns its answer
 * unchanged.
 */
#include "tiles/TileMenuCatalog.h"

#include "actions/MenuCatalogService.h"

namespace palvo {

std::optional<QList<ContextAction>> catalogContextActions(const Tile& tile, quint64 modifierFlags)
{
    return MenuCatalogService::shared().contextActions(tile, modifierFlags);
}

} // namespace palvo
