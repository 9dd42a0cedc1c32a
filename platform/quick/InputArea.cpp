/*
 * Keeps an item registered as a source with the input shape of the window it is currently in, and
 * works out the area it contributes. Scene changes move the registration from one window's shape
 * to the next. Changes of size, position, radius, visibility or enabled state only schedule an
 * update there.
 */
#include "platform/quick/InputArea.h"

#include <QQuickWindow>

namespace palvo {

InputArea::InputArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    connect(this, &QQuickItem::visibleChanged, this, &InputArea::changed);
    connect(this, &QQuickItem::enabledChanged, this, &InputArea::changed);
}

// Must leave the shape here: once the base destructor runs, the itemChange override is no longer
// called, and the shape would keep a dangling pointer.
InputArea::~InputArea() { join(nullptr); }

void InputArea::setRadius(qreal radius)
{
    if (radius == radius_)
        return;
    radius_ = radius;
    emit radiusChanged();
    changed();
}

std::optional<InputShapeArea> InputArea::inputShapeArea() const
{
    // Hidden or disabled (itself or an ancestor), it takes nothing; nor does it while it
    // or an ancestor is fully transparent.
    if (!isVisible() || !isEnabled() || width() <= 0 || height() <= 0)
        return std::nullopt;
    // Visibility and enabled state already include the ancestors, but opacity is each item's own,
    // so the chain is walked.
    for (const QQuickItem* item = this; item; item = item->parentItem())
        if (item->opacity() <= 0)
            return std::nullopt;
    InputShapeArea area { mapRectToScene(QRectF(0, 0, width(), height())), radius_, std::nullopt };
    // What a clipping ancestor cuts off is not drawn.
    for (const QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        if (!item->clip())
            continue;
        const QRectF clip = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Clips narrow each other: spans 0 to 100 and 50 to 200 leave 50 to 100.
        area.clip = area.clip ? area.clip->intersected(clip) : clip;
    }
    return area;
}

void InputArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        join(value.window);
}

void InputArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    changed();
}

void InputArea::join(QQuickWindow* window)
{
    if (window == window_)
        return;
    // The QPointer is null once the old window is destroyed, and then there is nothing to leave.
    if (window_)
        if (WindowInputShape* shape = WindowInputShape::find(*window_))
            shape->remove(this);
    window_ = window;
    if (window_)
        WindowInputShape::of(*window_).add(this);
}

void InputArea::changed()
{
    if (window_)
        if (WindowInputShape* shape = WindowInputShape::find(*window_))
            shape->scheduleUpdate();
}

} // namespace palvo
