/*
 * Decides whether a click on the dock's background asks for its menu and hands that menu to the
 * shared presenter. open() is the entry: it tests the click, reads the dock's resolved edge, and
 * uses that one value for both the anchor and the side the menu prefers. Nothing is kept between
 * clicks.
 */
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

QRect DockBackgroundMenuModel::anchor(QPointF globalPoint, const QRectF& chrome, ResolvedDockWindowPosition edge)
{
    const QPoint point = globalPoint.toPoint();
    if (!(chrome.width() > 0) || !(chrome.height() > 0))
        return QRect(point, QSize(1, 1));
    // Rounds outward, so a chrome with fractional sides is wholly covered. A left dock at x 0, 60
    // wide, clicked at y 300 gives the strip (0, 300, 60, 1).
    const QRect band = chrome.toAlignedRect();
    switch (edge) {
    case ResolvedDockWindowPosition::left:
    case ResolvedDockWindowPosition::right:
        return QRect(band.left(), point.y(), band.width(), 1);
    case ResolvedDockWindowPosition::top:
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return QRect(point.x(), band.top(), 1, band.height());
}

bool DockBackgroundMenuModel::open(int button, int modifiers, QPointF globalPoint, QRectF chrome)
{
    if (!isSecondaryClick(button, modifiers))
        return false;
    ContextMenuPresenter::Request request;
    request.actions = TileMenus::dockBackgroundActions();
    const ResolvedDockWindowPosition edge = resolvedDockWindowPosition();
    request.anchor = anchor(globalPoint, chrome, edge);
    request.preferredEdge = ContextMenuPresenter::preferredEdge(edge);
    return ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo
