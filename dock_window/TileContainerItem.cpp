#include "dock_window/TileContainerItem.h"


namespace palvo {

namespace {

const QPointF nowhere(qQNaN(), qQNaN());

bool samePoint(QPointF a, QPointF b)
{
    return (qIsNaN(a.x()) && qIsNaN(b.x())) || a == b;
}

} // namespace

TileContainerItem::TileContainerItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void TileContainerItem::setModel(TileContainerViewModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        model_->hoverAt(nowhere);
    model_ = model;
    last_ = nowhere;
    emit modelChanged();
}

void TileContainerItem::hoverEnterEvent(QHoverEvent* event)
{
    hoverAt(mapToScene(event->position()));
}

void TileContainerItem::hoverMoveEvent(QHoverEvent* event)
{
    hoverAt(mapToScene(event->position()));
}

void TileContainerItem::hoverLeaveEvent(QHoverEvent*)
{
    hoverAt(nowhere);
}

void TileContainerItem::hoverAt(QPointF scenePosition)
{
    // The scene sends the hover again at every frame while items move; the model follows
    // tiles moving under a pointer at rest itself, after each layout pass.
    if (!model_ || samePoint(scenePosition, last_))
        return;
    last_ = scenePosition;
    model_->hoverAt(scenePosition);
}

} // namespace palvo
