#pragma once

#include "dock_model/Tile.h"
#include "foundation/Shared.h"
#include "tiles/TileFolderPresentation.h"

// Small pieces the parts of the tile view model share.
namespace palvo::tile_view_model {

using Case = TileContent::Case;
using Surface = TileFolderPresentation::Surface;

// Runs `body` with the shared instance only when it exists (a tile that goes away while
// the world is torn down must not create services).
template <class T, class Body>
void ifInstanceExists(Body body)
{
    if (SharedInstances::exists<T>())
        body(T::shared());
}

// Stores `next` and tells whether it differed.
template <class T>
bool assign(T& field, const T& next)
{
    if (field == next)
        return false;
    field = next;
    return true;
}

} // namespace palvo::tile_view_model
