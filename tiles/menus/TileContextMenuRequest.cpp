#include "tiles/TileViewModel.h"

#include "settings_store/DockSettingsService.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/menus/TileContextMenus.h"

#include <QPointer>

namespace palvo {

bool TileViewModel::contextMenuRequested(int button, int modifiers, QPointF globalTopLeft)
{
    if (!hasTile_ || hasDisappeared_ || !DockBackgroundMenuModel::isSecondaryClick(button, modifiers))
        return false;
    ContextMenuPresenter::Request request;
    request.actions = TileMenus::contextActions(tile_, modifierFlags(Qt::KeyboardModifiers(modifiers)));
    if (request.actions.isEmpty())
        return false;
    request.anchor = QRectF(globalTopLeft, frameSize()).toAlignedRect();
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    request.ownerTileID = tile_.id;
    request.onPresentationChanged = [self = QPointer<TileViewModel>(this)](bool presented) {
        if (self && !self->hasDisappeared_)
            self->contextMenuPresentationChanged(presented);
    };
    return ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo
