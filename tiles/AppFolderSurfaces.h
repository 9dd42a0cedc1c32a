#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"
#include "foundation/Shared.h"
#include "tiles/TileNeighbours.h"

#include <QString>

#include <functional>

namespace palvo {

// The surfaces an application folder's tile opens (folders): its popover grid and its
// list menu. The tile view asks for them when its presented flags turn on and takes
// them away when the flags turn off; the surface tells `onClosed` when it closed by
// itself, and the tile then clears its flag. This base shows nothing and answers false;
// the folders subsystem installs the real surfaces. Main thread only.
class TileAppFolderSurfaces {
    PALVO_SHARED_INSTANCE(TileAppFolderSurfaces)

public:
    struct Request {
        QString tileID;
        AppFolderTile folder;
        // The tile's frame in the bottom-left screen space.
        Rect anchorFrame;
        // The side of the tile the surface opens on: away from the dock's edge.
        RectEdge preferredEdge = RectEdge::maxY;
        std::function<void()> onClosed;
    };

    virtual ~TileAppFolderSurfaces();

    // True when the surface shows (or already showed) for the tile.
    virtual bool presentPopover(Request request);
    virtual void dismissPopover(const QString& tileID);
    virtual bool presentListMenu(Request request);
    virtual void dismissListMenu(const QString& tileID);

protected:
    TileAppFolderSurfaces() = default;
};

} // namespace palvo
