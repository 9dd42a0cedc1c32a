/*
 * Keeps one flag for each folder surface and turns taps and drag rests into changes of those
 * flags. The tap handlers ask the tile store for the folder's view mode, then go through
 * setPresented, which stores the flag, notes when the folder popover closed and tells the
 * callback. That noted time is what lets tapFolder ignore a click that comes too soon after the
 * closing.
 */
#include "tiles/TileFolderPresentation.h"

#include "dock_model/TileStore.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

namespace {

double wallSeconds()
{
    return RunLoop::main().wallClock().toMSecsSinceEpoch() / 1000.0;
}

} // namespace

TileFolderPresentation::TileFolderPresentation(std::function<void(Surface, bool)> changed)
    : changed_(std::move(changed))
{
}

bool TileFolderPresentation::anyPresented() const
{
    return std::any_of(std::begin(presented_), std::end(presented_), [](bool presented) { return presented; });
}

// Setting a flag to the value it has does nothing, so the callback hears real changes only and
// repeated closing does not restart the reopen guard.
void TileFolderPresentation::setPresented(Surface surface, bool presented)
{
    bool& current = presented_[index(surface)];
    if (current == presented)
        return;
    current = presented;
    if (surface == Surface::folderPopover && !presented)
        lastFolderPopoverDismissedAt_ = wallSeconds();
    if (changed_)
        changed_(surface, presented);
}

// The closing time is left alone as well, so a reset does not hold back the next tap.
void TileFolderPresentation::reset()
{
    std::fill(std::begin(presented_), std::end(presented_), false);
}

void TileFolderPresentation::tapAppFolder(const QString& tileID, const AppFolderTile& folder)
{
    TileStore& store = TileStore::shared();
    switch (store.appFolderContentViewMode(tileID)) {
    case FolderTileContentViewMode::inline_:
        setPresented(Surface::appFolderPopover, false);
        setPresented(Surface::appFolderListMenu, false);
        store.toggleInlineAppFolder(folder.identifier);
        break;
    case FolderTileContentViewMode::list:
        setPresented(Surface::appFolderPopover, false);
        setPresented(Surface::appFolderListMenu, true);
        break;
    case FolderTileContentViewMode::grid:
    case FolderTileContentViewMode::fan:
        // Application folders toggle without the reopen guard, which covers the folder popover
        // alone.
        setPresented(Surface::appFolderPopover, !isPresented(Surface::appFolderPopover));
        break;
    }
}

void TileFolderPresentation::tapFolder(const QString& tileID, const FolderTile& folder)
{
    const FolderTileContentViewMode mode = TileStore::shared().folderContentViewMode(tileID, folder.url);
    if (mode == FolderTileContentViewMode::list) {
        setPresented(Surface::folderPopover, false);
        setPresented(Surface::folderListMenu, true);
        return;
    }
    if (isPresented(Surface::folderPopover)) {
        // An open fan stays open; the other popovers close.
        if (mode != FolderTileContentViewMode::fan)
            setPresented(Surface::folderPopover, false);
        return;
    }
    // With the popover closed at 10.00 s, a tap at 10.20 is ignored and one at 10.30 opens it. The
    // stored time starts at 0, so the first tap passes.
    if (wallSeconds() - lastFolderPopoverDismissedAt_ > folderReopenGuard)
        setPresented(Surface::folderPopover, true);
}

// Opens without toggling and without the guard, so a drag that rests again leaves the popover up.
// Other content is ignored.
void TileFolderPresentation::springLoad(const TileContent& content)
{
    if (content.is(TileContent::Case::folder))
        setPresented(Surface::folderPopover, true);
    else if (content.is(TileContent::Case::appFolder))
        setPresented(Surface::appFolderPopover, true);
}

} // namespace palvo
