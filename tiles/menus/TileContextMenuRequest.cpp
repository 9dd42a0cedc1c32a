/*
 * Answers a secondary click on a tile by building its actions and handing them to the shared
 * presenter; the result tells whether a menu was shown.
 */
#include "tiles/TileViewModel.h"

#include "settings_store/DockSettingsService.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/menus/TileContextMenus.h"

#include <QPointer>

namespace palvo {

bool TileViewModel::contextMenuRequested(int button, int modifiers, QPointF globalTopLeft)
{
    if (!state_.hasTile || state_.hasDisappeared || !DockBackgroundMenuModel::isSecondaryClick(button, modifiers))
        return false;
    ContextMenuPresenter::Request request;
    request.actions = TileMenus::contextActions(state_.tile, modifierFlags(Qt::KeyboardModifiers(modifiers)));
    // With no actions nothing is presented, and the click counts as not handled.
    if (request.actions.isEmpty())
        return false;
    request.anchor = QRectF(globalTopLeft, frameSize()).toAlignedRect();
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    request.ownerTileID = state_.tile.id;
    // The menu can outlive the tile's view model, so the callback holds a guarded pointer and
    // skips a tile that has disappeared.
    request.onPresentationChanged = [self = QPointer<TileViewModel>(this)](bool presented) {
        if (self && !self->state_.hasDisappeared)
            self->contextMenuPresentationChanged(presented);
    };
    return ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo
