// Which tile a drag's point picks up, and which application folder or Trash a dragged
// tile is over.

#include "dock_window/TileDrag.h"

#include "dock_window/TileDragHelpers.h"

#include <QSet>

namespace palvo {

using tile_drag::pinnedRun;

namespace {

// The frame with 18 % cut off each side: only its middle 64 % counts.
Rect shrunk(const Rect& frame) { return frame.insetBy(frame.width() * 0.18, frame.height() * 0.18); }

} // namespace

// ---- Hit tests ----

std::optional<QString> pickupCandidateTileID(const TileDragState& state, const TileDragWorld& world, Point point)
{
    if (!draggedAppBundleIdentifier(state, world))
        return std::nullopt;
    const QStringList dragged = draggedTileIDs(state);
    const QStringList bundles = draggedBundleIdentifiers(state, world);
    // Goes through the frames from last to first, so where two frames overlap at the point the
    // later one is picked. Tiles already dragged, tiles that are not applications, and bundles
    // that are empty or already in the selection are passed over and do not block a tile beneath.
    for (auto it = world.frames.tiles.rbegin(); it != world.frames.tiles.rend(); ++it) {
        if (dragged.contains(it->id))
            continue;
        const Tile* tile = world.tile(it->id);
        const AppTile* app = tile ? tile->content.app() : nullptr;
        if (!app || app->bundleIdentifier.isEmpty() || bundles.contains(app->bundleIdentifier))
            continue;
        if (shrunk(it->frame).contains(point))
            return it->id;
    }
    return std::nullopt;
}

// Looks only at the pinned run. An application tile counts if its bundle is not being dragged, and
// a folder if none of its members is, so an empty folder counts too. Only the middle of the frame
// is hit: on a tile from 0 to 100 that is 18 to 82, which leaves the edges for dropping between
// tiles.
std::optional<QString> appFolderTargetTileID(const TileDragState& state, const TileDragWorld& world,
    const QSet<QString>& draggedIDs, const QStringList& bundleIdentifiers, Point point)
{
    for (const Tile* each : pinnedRun(state, world)) {
        const Tile& tile = *each;
        if (draggedIDs.contains(tile.id))
            continue;
        bool counts = false;
        if (const AppTile* app = tile.content.app()) {
            counts = !bundleIdentifiers.contains(app->bundleIdentifier);
        } else if (const AppFolderTile* folder = tile.content.appFolder()) {
            counts = true;
            for (const AppTile& member : folder->apps)
                if (bundleIdentifiers.contains(member.bundleIdentifier))
                    counts = false;
        }
        if (!counts)
            continue;
        const std::optional<Rect> frame = world.frame(tile.id);
        if (frame && shrunk(*frame).contains(point))
            return tile.id;
    }
    return std::nullopt;
}

// Unlike the folder test this takes the whole frame, as the edges are not kept for a gap. The
// Trash tile itself, when dragged, is never its own target.
std::optional<QString> trashTargetTileID(const TileDragWorld& world, const QString& sourceTileID, Point point)
{
    for (const Tile& tile : world.trailingSection()) {
        if (tile.id == sourceTileID || !tile.content.is(TileContent::Case::trash))
            continue;
        const std::optional<Rect> frame = world.frame(tile.id);
        if (frame && frame->contains(point))
            return tile.id;
    }
    return std::nullopt;
}

} // namespace palvo
