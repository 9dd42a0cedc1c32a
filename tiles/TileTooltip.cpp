/*
 * Derives from the tile's view state whether its tooltip may show and what its presenter receives;
 * updatePresenter passes on the stored isTooltipPresented and does not evaluate shouldPresent
 * itself.
 */
#include "tiles/TileTooltip.h"

#include "platform/Platform.h"
#include "platform/Screens.h"
#include "tiles/TileDecorations.h"

namespace palvo {

bool TileTooltip::shouldPresent(const TileViewState& state, bool folderSurfaceUp)
{
    return state.isHovering && tileTooltipText(state.tile.content).has_value() && !folderSurfaceUp && !state.isContextMenuPresented
        && state.activePreviewTileID != state.tile.id;
}

void TileTooltip::updatePresenter(const TileViewState& state, double tileSize)
{
    // A tile without a text hands over an empty title.
    presenter_->update(tileTooltipText(state.tile.content).value_or(QString()), state.isTooltipPresented,
        preferredSurfaceEdge(state.settings().edge), tileSize, state.globalTileFrame, firstScreenHeight());
}

} // namespace palvo
