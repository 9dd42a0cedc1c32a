/*
 * Turns a click on the button into a request to the shared menu presenter, asking the provider for
 * its entries at that moment. The shorter click only reads the keyboard and passes on to the
 * overload that does the work.
 */
#include "tiles/MoreActionsButtonModel.h"

#include "foundation/Localization.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/TileContextMenus.h"

#include <QGuiApplication>

namespace palvo {

MoreActionsButtonModel::MoreActionsButtonModel(QObject* parent) : QObject(parent) {}

QString MoreActionsButtonModel::help() const { return localized("More actions"); }

bool MoreActionsButtonModel::click(QPointF globalTopLeft, QSizeF size, bool inWindow)
{
    return click(globalTopLeft, size, inWindow, QGuiApplication::queryKeyboardModifiers());
}

bool MoreActionsButtonModel::click(QPointF globalTopLeft, QSizeF size, bool inWindow, Qt::KeyboardModifiers modifiers)
{
    // Counted and announced before the checks, so a click that opens no menu still raises the
    // count.
    ++triggerCount_;
    emit triggerCountChanged();
    if (!inWindow || !actionProvider_)
        return false;
    ContextMenuPresenter::Request request;
    request.actions = actionProvider_(modifierFlags(modifiers));
    // Rounds outward to whole pixels: a 24 by 24 button at (10.4, 20.6) gives a 25 by 25 anchor at
    // (10, 20).
    request.anchor = QRectF(globalTopLeft, size).toAlignedRect();
    request.preferredEdge = preferredEdge_;
    request.holdsDock = holdsDock_;
    request.onPresentationChanged = onPresentationChanged_;
    return ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo
