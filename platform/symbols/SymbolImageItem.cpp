/*
 * Paints one named symbol as a centred square inside a Qt Quick item. The setters ignore an equal
 * value, and otherwise notify and schedule a repaint, which fetches the image afresh.
 */
#include "platform/symbols/SymbolImageItem.h"

#include "platform/symbols/SymbolImages.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace palvo {

SymbolImageItem::SymbolImageItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void SymbolImageItem::setSymbol(const QString& symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    emit symbolChanged();
    update();
}

void SymbolImageItem::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void SymbolImageItem::paint(QPainter* painter)
{
    const double side = std::min(width(), height());
    if (symbol_.isEmpty() || side <= 0)
        return;
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The image is made in device pixels to stay sharp: a side of 16 at a scale of 1.5 asks for 24
    // pixels, which are drawn back into 16 units.
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    const QImage image = SymbolImages::image(symbol_, pixels, color_);
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
}

} // namespace palvo
