/*
 * Turns a folder tile's presented flag into a visible surface, either the fan or the grid popover.
 * One listing snapshot both decides between them and fills the one chosen. The presenter gets its
 * request and an onClosed callback, through which a closing surface clears the flag again.
 * Dismissal addresses both presenters, so it needs no record of which was used.
 */
#include "tiles/TileViewModel.h"

#include "dock_model/TileStore.h"
#include "folders/FolderAccessService.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace palvo {

namespace {

// The fan shows at most this many items; a larger folder opens the grid.
constexpr int fanItemLimit = 10;

} // namespace

// A fan on a bottom dock for a readable folder of at most ten items; the grid popover
// otherwise.
void TileViewModel::presentFolderSurface()
{
    const FolderTile* folder = state_.tile.content.folder();
    if (!folder || state_.hasDisappeared || !isFolderPopoverPresented())
        return;
    const FolderContentsSnapshot snapshot = FolderAccessService::shared().contents(folder->url);
    const ResolvedDockWindowPosition edge = resolvedDockWindowPosition();
    const double screenHeight = firstScreenHeight();
    // The callback is kept by a presenter and may run after this model is gone; the flag check
    // avoids clearing it twice.
    QPointer<TileViewModel> guard(this);
    const auto closed = [guard] {
        if (guard && guard->isFolderPopoverPresented())
            guard->setFolderPopoverPresented(false);
    };
    // Ten items still fan out, eleven open the grid. An unreadable folder also takes the grid
    // path, with its snapshot passed along.
    if (TileStore::shared().folderContentViewMode(state_.tile.id, folder->url) == FolderTileContentViewMode::fan
        && edge == ResolvedDockWindowPosition::bottom
        && !snapshot.isUnreadable() && snapshot.items.size() <= fanItemLimit) {
        FolderFanPresenter::Request request;
        request.folderURL = folder->url;
        request.items = FolderAccessService::sortedURLs(snapshot.items, folder->sortMode);
        request.tileFrame = state_.globalTileFrame;
        request.effectiveTileSize = state_.inputs.settings.effectiveTileSize;
        request.firstScreenHeight = screenHeight;
        request.ownerTileID = state_.tile.id;
        folderFan_->onClosed = closed;
        folderFan_->present(request);
        return;
    }
    FolderPopoverPresenter::Request request;
    request.tile = *folder;
    request.snapshot = snapshot;
    // The popover's anchor is flipped into Qt's coordinates, while the fan gets the unflipped
    // frame plus the screen height. Rounding goes outward, so the anchor covers the whole tile.
    request.anchor = state_.globalTileFrame.flipped(screenHeight).toQt().toAlignedRect();
    request.preferredEdge = ContextMenuPresenter::preferredEdge(edge);
    // The tile's centre can lie off every screen, hence the primary one as fallback.
    const QScreen* screen = QGuiApplication::screenAt(request.anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        request.available = screen->availableGeometry();
    request.ownerTileID = state_.tile.id;
    folderPopover_->onClosed = closed;
    folderPopover_->present(request);
}

void TileViewModel::dismissFolderSurface(bool animated)
{
    folderPopover_->dismiss();
    // Only the fan distinguishes an animated dismissal.
    if (animated)
        folderFan_->close();
    else
        folderFan_->tearDown();
}

} // namespace palvo
