/*
 * Paints the part of a window's stored backdrop that lies behind an item, so the picture seems to
 * stay fixed to the screen. paintGlassBackdrop() maps the item to screen coordinates, then to
 * picture pixels, and fills the shape with that part. GlassBackdropItem calls it with a rounded
 * rectangle and schedules a repaint when its size, radius, window or picture changes.
 */
#include "themes/GlassBackdropItem.h"

#include "themes/GlassBackdrop.h"

#include <QPainter>
#include <QQuickWindow>

namespace palvo {

bool paintGlassBackdrop(QPainter& painter, const QQuickItem& item, const QPainterPath& shape)
{
    QQuickWindow* window = item.window();
    const std::optional<GlassBackdropPicture> picture = window ? GlassBackdrops::shared().picture(window) : std::nullopt;
    if (!picture || picture->area.isEmpty() || item.width() <= 0 || item.height() <= 0)
        return false;
    // Where the item stands on the screen (transformed, as a scaled item is), in the
    // picture's pixels.
    const QRectF onScreen = item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).translated(window->position());
    const double sx = picture->image.width() / double(picture->area.width());
    const double sy = picture->image.height() / double(picture->area.height());
    // For an area at (100, 100), 400 wide and pictured at 800 pixels, the scale is 2. An item at
    // (150, 120) on the screen, 100 by 50, then reads from (100, 40), 200 by 100.
    const QRectF source((onScreen.x() - picture->area.x()) * sx, (onScreen.y() - picture->area.y()) * sy, onScreen.width() * sx,
        onScreen.height() * sy);
    if (source.width() <= 0 || source.height() <= 0)
        return false;
    // The picture as the shape's brush: antialiased edges, where a clip would be jagged.
    QTransform toItem;
    // The call made last applies first: a picture point is moved by the source's corner, then
    // scaled. In the example above, (300, 140) becomes (200, 100) and then (100, 50), the item's
    // far corner.
    toItem.scale(item.width() / source.width(), item.height() / source.height());
    toItem.translate(-source.x(), -source.y());
    QBrush brush(picture->image);
    brush.setTransform(toItem);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(shape);
    painter.restore();
    return true;
}

GlassBackdropItem::GlassBackdropItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    // The signal is shared by all windows, so changes to other windows' pictures are filtered out.
    connect(&GlassBackdrops::shared(), &GlassBackdrops::changed, this, [this](QWindow* changed) {
        if (changed == window()) {
            emit pictureChanged();
            update();
        }
    });
}

void GlassBackdropItem::setRadius(qreal radius)
{
    if (radius_ == radius)
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

bool GlassBackdropItem::hasPicture() const { return window() && GlassBackdrops::shared().picture(window()).has_value(); }

void GlassBackdropItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Moving to another window, or out of one, can change the answer of hasPicture() without any
    // signal from GlassBackdrops.
    if (change == ItemSceneChange) {
        emit pictureChanged();
        update();
    }
}

void GlassBackdropItem::paint(QPainter* painter)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), radius_, radius_);
    // The result can be ignored: when nothing is drawn, the transparent fill remains.
    paintGlassBackdrop(*painter, *this, shape);
}

} // namespace palvo
