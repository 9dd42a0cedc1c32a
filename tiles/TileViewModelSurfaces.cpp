// What the tile does with the pointer and its surfaces: hover and the tooltip, the
// folder popovers and list menus it opens, the tap, and what ends when the tile goes
// away.

#include "tiles/TileViewModel.h"

#include "foundation/RunLoop.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/AppFolderSurfaces.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TilePressService.h"
#include "tiles/TileViewModelHelpers.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QPointer>

#include <utility>

namespace palvo {

using tile_view_model::assign;
using tile_view_model::Case;
using tile_view_model::Surface;
using tile_view_model::ifInstanceExists;

// ---- Hover and the tooltip ----

void TileViewModel::setHovering(bool hovering)
{
    if (!assign(state_.isHovering, hovering))
        return;
    emit stateChanged();
    recompute();
}

bool TileViewModel::isFolderSurfaceBlockingPreview() const
{
    return folders_.isPresented(Surface::appFolderPopover) || folders_.isPresented(Surface::appFolderListMenu);
}

void TileViewModel::handleHover(bool hovering, QPointF globalTopLeft)
{
    if (!qIsNaN(globalTopLeft.x()) && !qIsNaN(globalTopLeft.y()))
        state_.globalTileFrame = screenFrame(globalTopLeft);
    const bool changed = hovering != state_.isHovering;
    setHovering(hovering);
    refreshTooltip();
    hoverDelays_.scheduleWindowPreview(hovering, isFolderSurfaceBlockingPreview());
    if (changed) {
        TilePressService::shared().setHovered(state_.tile.id, hovering);
        hoverDelays_.updateWidgetExpansion(hovering);
    }
}

void TileViewModel::globalFrameChanged(QPointF globalTopLeft)
{
    if (!assign(state_.globalTileFrame, screenFrame(globalTopLeft)))
        return;
    // A hidden tooltip takes the frame when it is presented.
    if (state_.isTooltipPresented)
        updateTooltipPresenter();
}

Rect TileViewModel::screenFrame(QPointF qtGlobalTopLeft) const
{
    return Rect(Point { qtGlobalTopLeft.x(), qtGlobalTopLeft.y() }, state_.inputs.frameSize).flipped(firstScreenHeight());
}

void TileViewModel::refreshTooltip()
{
    setTooltipPresented(TileTooltip::shouldPresent(state_, folders_.anyPresented()));
}

void TileViewModel::setTooltipPresented(bool presented)
{
    if (!assign(state_.isTooltipPresented, presented))
        return;
    emit stateChanged();
    updateTooltipPresenter();
}

void TileViewModel::updateTooltipPresenter()
{
    tooltip_.updatePresenter(state_, appearance_.metrics.tileSize);
}

void TileViewModel::contextMenuPresentationChanged(bool presented)
{
    if (assign(state_.isContextMenuPresented, presented))
        emit stateChanged();
    refreshTooltip();
    if (presented)
        hoverDelays_.dismissForContextMenu();
}

// ---- Folder surfaces ----

void TileViewModel::setFolderPopoverPresented(bool presented)
{
    folders_.setPresented(Surface::folderPopover, presented);
}

void TileViewModel::setFolderListMenuPresented(bool presented)
{
    folders_.setPresented(Surface::folderListMenu, presented);
}

void TileViewModel::setAppFolderPopoverPresented(bool presented)
{
    folders_.setPresented(Surface::appFolderPopover, presented);
}

void TileViewModel::setAppFolderListMenuPresented(bool presented)
{
    folders_.setPresented(Surface::appFolderListMenu, presented);
}

void TileViewModel::folderSurfaceChanged(Surface surface, bool presented)
{
    if (surface == Surface::folderListMenu && presented)
        postToMain([guard = QPointer<TileViewModel>(this)] {
            if (guard)
                guard->presentFolderListMenu();
        });
    if (surface == Surface::folderPopover) {
        updateFaces();
        if (presented)
            postToMain([guard = QPointer<TileViewModel>(this)] {
                if (guard)
                    guard->presentFolderSurface();
            });
        else
            dismissFolderSurface(true);
    }
    if (surface == Surface::appFolderPopover || surface == Surface::appFolderListMenu)
        appFolderSurfaceChanged(surface, presented);
    emit stateChanged();
    // The application folder's popover leaves the tooltip as it is until the next hover.
    if (surface != Surface::appFolderPopover)
        refreshTooltip();
}

void TileViewModel::appFolderSurfaceChanged(Surface surface, bool presented)
{
    TileAppFolderSurfaces& surfaces = TileAppFolderSurfaces::shared();
    const QString tileID = state_.tile.id;
    const bool popover = surface == Surface::appFolderPopover;
    if (!presented) {
        if (popover)
            surfaces.dismissPopover(tileID);
        else
            surfaces.dismissListMenu(tileID);
        return;
    }
    // Without a surface to show (none installed, or no folder) the flag stays set, so a
    // later tap clears it, as a surface that cannot show yet would leave it.
    const AppFolderTile* folder = state_.tile.content.appFolder();
    if (!folder || state_.hasDisappeared)
        return;
    TileAppFolderSurfaces::Request request;
    request.tileID = tileID;
    request.folder = *folder;
    request.anchorFrame = state_.globalTileFrame;
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    // The surface closed by itself: the flag follows on a later turn, never inside the
    // surface's own call.
    request.onClosed = [guard = QPointer<TileViewModel>(this), surface] {
        postToMain([guard, surface] {
            if (guard)
                guard->folders_.setPresented(surface, false);
        });
    };
    if (popover)
        surfaces.presentPopover(std::move(request));
    else
        surfaces.presentListMenu(std::move(request));
}

// ---- The tile goes away ----

void TileViewModel::tileDisappeared()
{
    state_.hasDisappeared = true;
    const bool stateWasShown = state_.isHovering || state_.isTooltipPresented || state_.isContextMenuPresented || folders_.anyPresented();
    state_.isHovering = false;
    state_.isTooltipPresented = false;
    state_.isContextMenuPresented = false;
    if (folders_.isPresented(Surface::appFolderPopover))
        TileAppFolderSurfaces::shared().dismissPopover(state_.tile.id);
    if (folders_.isPresented(Surface::appFolderListMenu))
        TileAppFolderSurfaces::shared().dismissListMenu(state_.tile.id);
    folders_.reset();
    dismissFolderSurface(false);
    hoverDelays_.tileDisappeared();
    const QString id = state_.tile.id;
    ifInstanceExists<TilePressService>([&id](TilePressService& press) { press.tileDidDisappear(id); });
    // Whatever a surface of this tile still holds ends with the tile: a presenter torn
    // down with its tile would otherwise keep an autohiding dock shown for good.
    ifInstanceExists<DockInteractionHolds>([&id](DockInteractionHolds& holds) { holds.endInteractions(id); });
    if (stateWasShown) {
        emit stateChanged();
        updateTooltipPresenter();
    }
}

// ---- Taps ----

void TileViewModel::handleTap()
{
    hoverDelays_.cancelWindowPreview();
    TileWindowPreviews::shared().dismissPreview(state_.tile.id);
    const Case kind = state_.tile.content.kindCase();
    if (kind != Case::spacer && kind != Case::flexibleSpacer && kind != Case::divider)
        setTooltipPresented(false);
    tap_.perform(state_.tile, state_.inputs.settings);
}

} // namespace palvo
