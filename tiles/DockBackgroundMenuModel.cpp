#include "tiles/DockBackgroundMenuModel.h"

#include "settings_store/DockSettingsService.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/TileContextMenus.h"

namespace palvo {

DockBackgroundMenuModel::DockBackgroundMenuModel(QObject* parent) : QObject(parent) {}

bool DockBackgroundMenuModel::isSecondaryClick(int button, int modifiers)
{
    return button == Qt::RightButton || (button == Qt::LeftButton && (modifiers & Qt::ControlModifier));
}

bool DockBackgroundMenuModel::open(int button, int modifiers, QPointF globalPoint)
{
    if (!isSecondaryClick(button, modifiers))
        return false;
    ContextMenuPresenter::Request request;
    request.actions = TileMenus::dockBackgroundActions();
    request.anchor = QRect(globalPoint.toPoint(), QSize(1, 1));
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    return ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo
