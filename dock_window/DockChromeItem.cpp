#include "dock_window/DockChromeItem.h"

#include "dock_window/ChromeGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace palvo {

namespace {

// A rectangle with its own radius at each corner (each kept within half the shorter side).
QPainterPath roundedPath(const QRectF& r, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    const qreal most = std::min(r.width(), r.height()) / 2;
    auto clamp = [most](qreal value) { return std::clamp(value, 0.0, most); };
    topLeft = clamp(topLeft);
    topRight = clamp(topRight);
    bottomRight = clamp(bottomRight);
    bottomLeft = clamp(bottomLeft);
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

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
    const QPainterPath shape = roundedPath(bounds, radiusTopLeft_, radiusTopRight_, radiusBottomRight_, radiusBottomLeft_);

    painter->save();
    painter->setClipPath(shape);
    if (!image_.isNull())
        paintImage(painter, bounds);
    else
        painter->fillRect(bounds, tintColor_);
    painter->restore();

    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::none) || !(borderWidth_ > 0))
        return;
    // Stroked inside the outline: the shape inset by half the line width.
    const qreal half = borderWidth_ / 2;
    const QPainterPath inner = roundedPath(bounds.adjusted(half, half, -half, -half), radiusTopLeft_ - half,
        radiusTopRight_ - half, radiusBottomRight_ - half, radiusBottomLeft_ - half);
    QPen pen;
    pen.setWidthF(borderWidth_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::glassGradient)) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        const int last = static_cast<int>(kGlassBorderGradientOpacities.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            QColor white(Qt::white);
            white.setAlphaF(static_cast<float>(kGlassBorderGradientOpacities[i]));
            gradient.setColorAt(double(i) / last, white);
        }
        pen.setBrush(gradient);
    } else {
        pen.setColor(borderColor_);
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(inner);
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
