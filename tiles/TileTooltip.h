#pragma once

#include "tiles/TileTooltipPopoverPresenter.h"
#include "tiles/TileViewState.h"

namespace palvo {

// Whether a tile's tooltip shows, and feeding its presenter: it shows at once while the
// tile is hovered and has a text, unless another surface of the tile is up (a folder's
// popover or list menu, the context menu, the tile's window preview).
class TileTooltip {
public:
    explicit TileTooltip(TileTooltipPopoverPresenter* presenter)
        : presenter_(presenter)
    {
    }

    static bool shouldPresent(const TileViewState& state, bool folderSurfaceUp);

    // Hands the presenter the tile's text, whether it shows, the edge it shows on and the
    // tile's frame on screen.
    void updatePresenter(const TileViewState& state, double tileSize);

    TileTooltipPopoverPresenter* presenter() const { return presenter_; }

private:
    TileTooltipPopoverPresenter* presenter_;
};

} // namespace palvo
