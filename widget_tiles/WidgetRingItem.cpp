/*
 * Paints a circular gauge centred in the item, first the full track and then an arc for the
 * fraction on top of it.
 */
#include "widget_tiles/WidgetRingItem.h"

#include <QPainter>

#include <algorithm>

namespace palvo {

WidgetRingItem::WidgetRingItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The properties write their members directly, without setters, so this shared signal is what
    // triggers the repaint.
    connect(this, &WidgetRingItem::appearanceChanged, this, [this] { update(); });
}

void WidgetRingItem::paint(QPainter* painter)
{
    const qreal side = std::min(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal inset = lineWidth_ / 2;
    // The pen straddles the outline, so half its width is kept inside. A 20 x 30 item with line
    // width 4 gives a 16 x 16 rectangle at (2, 7).
    const QRectF ring((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - lineWidth_, side - lineWidth_);
    QPen track(trackColor_, lineWidth_, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(track);
    painter->drawEllipse(ring);
    const qreal f = std::clamp(fraction_, 0.0, 1.0);
    if (f <= 0)
        return;
    // A fraction of 0.25 spans -1440 from 1440, a clockwise quarter from the top to three o'clock.
    QPen charge(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(charge);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter->drawArc(ring, 90 * 16, -int(f * 360 * 16));
}

} // namespace palvo
