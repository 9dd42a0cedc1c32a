/*
 * Paints an image, or a plain colour when there is none, inside a rounded rectangle. The setters
 * return early on an unchanged value, so a repeated QML binding causes neither a signal nor a
 * repaint.
 */
#include "widget_tiles/WidgetImageItem.h"

#include <QPainter>
#include <QPainterPath>

namespace palvo {

WidgetImageItem::WidgetImageItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WidgetImageItem::setImage(const QImage& image)
{
    if (image == image_)
        return;
    image_ = image;
    emit imageChanged();
    update();
}

void WidgetImageItem::setRadius(qreal radius)
{
    // The comparison is relative, so a change from exactly 0 to another radius counts however
    // small it is.
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void WidgetImageItem::setPlaceholderColor(const QColor& color)
{
    if (color == placeholderColor_)
        return;
    placeholderColor_ = color;
    emit placeholderColorChanged();
    update();
}

void WidgetImageItem::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius_, radius_);
    // Set before the branch so that the placeholder gets the rounded corners too.
    painter->setClipPath(clip);
    if (image_.isNull()) {
        painter->fillRect(bounds, placeholderColor_);
        return;
    }
    // Scaled to fill, centred, the overflow cropped.
    const QSizeF scaled = QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    // A 100 x 50 image in a 40 x 40 item scales to 80 x 40, so x is -20 and the clip cuts 20 from
    // each side.
    const QRectF target((bounds.width() - scaled.width()) / 2, (bounds.height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter->drawImage(target, image_);
}

} // namespace palvo
