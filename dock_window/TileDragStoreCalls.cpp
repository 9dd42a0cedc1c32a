// What a drag's commit asks of the tile store, described and applied.

#include "dock_window/TileDrag.h"

#include "dock_model/TileStore.h"

namespace palvo {

// ---- The store ----

QString TileDragStoreCall::description() const
{
    // Each text names the store method that applyTileDragCommit calls for the same kind, so a new
    // kind needs a case in both switches. Neither switch has a default branch.
    switch (kind) {
    case Kind::removePinnedItem:
        return QStringLiteral("removePinnedItem(%1)").arg(tileID);
    case Kind::removeTrailingItem:
        return QStringLiteral("removeTrailingItem(%1)").arg(tileID);
    case Kind::insertPinnedItem:
        // A call without its item still gives a text, with nothing before the comma: index 2 reads
        // "insertPinnedItem(, 2)".
        return QStringLiteral("insertPinnedItem(%1, %2)").arg(pinnedItem ? pinnedItem->id : QString()).arg(index);
    case Kind::insertTrailingItem:
        return QStringLiteral("insertTrailingItem(%1, %2)").arg(trailingItem ? trailingItem->id : QString()).arg(index);
    case Kind::setPinnedTileOrder:
        return QStringLiteral("setPinnedTileOrder(%1)").arg(ids.join(QStringLiteral(", ")));
    case Kind::setTrailingTileOrder:
        return QStringLiteral("setTrailingTileOrder(%1)").arg(ids.join(QStringLiteral(", ")));
    case Kind::pinAppAtIndex:
        return QStringLiteral("pinAppAtIndex(%1, %2)").arg(bundleIdentifier).arg(index);
    case Kind::groupApps:
        // Both strings go in through one arg call, so a "%2" inside an identifier is not taken for
        // a place marker. Identifiers a and b with tileID c read "groupApps(a, b -> c)".
        return QStringLiteral("groupApps(%1 -> %2)").arg(ids.join(QStringLiteral(", ")), tileID);
    }
    return {};
}

void applyTileDragCommit(const TileDragCommit& commit, TileStore& store)
{
    using Kind = TileDragStoreCall::Kind;
    // List order matters: each call acts on the store as the calls before it left it.
    for (const TileDragStoreCall& call : commit.calls) {
        switch (call.kind) {
        case Kind::removePinnedItem:
            store.removePinnedItem(call.tileID);
            break;
        case Kind::removeTrailingItem:
            store.removeTrailingItem(call.tileID);
            break;
        case Kind::insertPinnedItem:
            // The item is tested before it is dereferenced. A call without one is skipped, and the
            // calls after it still run.
            if (call.pinnedItem)
                store.insertPinnedItem(*call.pinnedItem, call.index);
            break;
        case Kind::insertTrailingItem:
            if (call.trailingItem)
                store.insertTrailingItem(*call.trailingItem, call.index);
            break;
        case Kind::setPinnedTileOrder:
            store.setPinnedTileOrder(call.ids);
            break;
        case Kind::setTrailingTileOrder:
            store.setTrailingTileOrder(call.ids);
            break;
        case Kind::pinAppAtIndex:
            store.pinAppAtIndex(call.bundleIdentifier, call.index);
            break;
        case Kind::groupApps:
            store.groupApps(call.ids, call.tileID);
            break;
        }
    }
}

} // namespace palvo
