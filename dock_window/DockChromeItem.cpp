#include "dock_window/DockChromeItem.h"

#include "dock_window/ChromeGeometry.h"
#include "themes/PalvoGlass.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace palvo {

DockChromeItem::DockChromeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void DockChromeItem::setBackgroundImage(const QUrl& value)
{
    if (backgroundImage_ == value)
        return;
    backgroundImage_ = value;
    image_ = value.isLocalFile() ? QImage(value.toLocalFile()) : QImage();
    emit appearanceChanged();
    update();
}

void DockChromeItem::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const GlassShape outline { bounds, radiusTopLeft_, radiusTopRight_, radiusBottomRight_, radiusBottomLeft_ };
    const QPainterPath shape = outline.path();

    if (glassLayer_)
        paintGlassMaterial(*painter, outline, PalvoGlassStyle::regular, PalvoGlassMaterial::platform, Qt::white);
    if (!image_.isNull()) {
        painter->save();
        painter->setClipPath(shape);
        paintImage(painter, bounds);
        painter->restore();
    } else if (tintColor_.alpha() > 0) {
        // The tint fills the outline itself: a clip by an antialiased path would build a
        // mask of the whole chrome at every size of a magnified dock.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(tintColor_);
        painter->drawPath(shape);
        painter->restore();
    }

    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::none) || !(borderWidth_ > 0))
        return;
    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::glassGradient)) {
        paintGlassRim(*painter, outline, borderWidth_);
        return;
    }
    // Stroked inside the outline: the shape inset by half the line width.
    QPen pen(borderColor_, borderWidth_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline.inset(borderWidth_ / 2).path());
}

void DockChromeItem::paintImage(QPainter* painter, const QRectF& bounds)
{
    // The image's frame: the sides swapped for a turned (side) dock, centred.
    const bool turned = std::abs(std::fmod(imageRotation_, 180.0)) > 1;
    const QSizeF frame = turned ? QSizeF(bounds.height(), bounds.width()) : bounds.size();
    painter->translate(bounds.center());
    painter->rotate(imageRotation_);
    const QRectF target(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QSizeF source = image_.deviceIndependentSize();
    if (!spriteImage_) {
        // Fill: keep the aspect ratio and cover the frame; the clip cuts the rest.
        const QSizeF covered = source.scaled(frame, Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(-covered.width() / 2, -covered.height() / 2, covered.width(), covered.height()), image_);
        return;
    }
    // Three slices: the end caps keep their width, the middle stretches along the dock.
    const qreal ratio = image_.devicePixelRatio();
    const qreal cap = std::min(spriteCapWidth_, source.width() / 2);
    const qreal capPixels = cap * ratio;
    const qreal w = image_.width();
    const qreal h = image_.height();
    const qreal targetCap = std::min(cap, target.width() / 2);
    painter->drawImage(QRectF(target.left(), target.top(), targetCap, target.height()), image_, QRectF(0, 0, capPixels, h));
    painter->drawImage(QRectF(target.left() + targetCap, target.top(), target.width() - 2 * targetCap, target.height()), image_,
        QRectF(capPixels, 0, w - 2 * capPixels, h));
    painter->drawImage(QRectF(target.right() - targetCap, target.top(), targetCap, target.height()), image_,
        QRectF(w - capPixels, 0, capPixels, h));
}

} // namespace palvo
