#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"
#include "tiles/TileViewMetrics.h"

#include <QString>

#include <optional>

namespace palvo {

// What one tile view holds and its concerns (tap, hover delays, tooltip, folder
// presentation) read: the tile, what the container gives, where the tile stands on
// screen and the state of its surfaces.
struct TileViewState {
    Tile tile { QString(), TileContent::spacer() };
    bool hasTile = false;
    // The container's inputs and the settings the tile reads; `inputs.tile` follows `tile`.
    TileViewInputs inputs;
    // The tile's frame in the window and on screen (screen space, y up).
    Rect windowFrame;
    Rect globalTileFrame;
    bool isHovering = false;
    bool isTooltipPresented = false;
    bool isContextMenuPresented = false;
    bool isEditModeActive = false;
    bool hasDisappeared = false;
    // The tile whose window preview is up, as the previews published it.
    std::optional<QString> activePreviewTileID;

    const TileViewSettings& settings() const { return inputs.settings; }
};

} // namespace palvo
