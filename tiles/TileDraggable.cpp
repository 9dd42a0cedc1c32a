/*
 * Decides from a tile's kind, its sections and the edit mode whether it may be dragged, keeping no
 * state between calls.
 */
#include "tiles/TileDraggable.h"

namespace palvo {

bool isDraggable(const Tile& tile, TileSectionMembership membership, bool editing)
{
    // Tested before the kind, because a tile with such an identifier may hold an application,
    // which the switch below would let through.
    if (tile.id.startsWith(QLatin1String("folder-running:")))
        return false;
    switch (tile.content.kindCase()) {
    case TileContent::Case::app: {
        const QString& bundleIdentifier = tile.content.app()->bundleIdentifier;
        return !bundleIdentifier.isEmpty() && bundleIdentifier != QLatin1String("com.apple.finder");
    }
    case TileContent::Case::minimizedWindow:
        return false;
    case TileContent::Case::appFolder:
        return membership.pinned;
    case TileContent::Case::widget:
    case TileContent::Case::smartStack:
        return membership.pinned || membership.trailing;
    case TileContent::Case::launchpad:
    case TileContent::Case::startMenu:
    case TileContent::Case::spacer:
    case TileContent::Case::flexibleSpacer:
    case TileContent::Case::divider:
        return editing && (membership.pinned || membership.trailing);
    case TileContent::Case::folder:
    case TileContent::Case::trash:
        return editing && membership.trailing;
    }
    // Reached only by a kind value that no case above names; such a tile stays put.
    return false;
}

} // namespace palvo
