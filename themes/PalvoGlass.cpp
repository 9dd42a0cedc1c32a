/*
 * Draws a translucent surface in two layers, a material fill and a light rim, both along the path
 * that a GlassShape builds from its rectangle and corner radii. The caller passes the material in,
 * as PalvoGlassItem does with currentGlassMaterial(), so painting itself asks the platform
 * nothing. Blurring what lies behind the window is a separate request. Both painters save and
 * restore the QPainter, so their pen, brush and hints do not leak to the caller.
 */
#include "themes/PalvoGlass.h"

#include "platform/OperatingSystem.h"
#include "platform/Platform.h"
#include "platform/WindowBackgroundBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace palvo {

bool platformGlassAvailable() { return currentOperatingSystemVersion().isAtLeast(26, 0, 0); }

PalvoGlassMaterial currentGlassMaterial()
{
    return platformGlassAvailable() ? PalvoGlassMaterial::platform : PalvoGlassMaterial::fallback;
}

double glassFallbackTintOpacity(PalvoGlassStyle style) { return style == PalvoGlassStyle::regular ? 0.18 : 0.04; }

QColor glassFallbackTint(PalvoGlassStyle style, const QColor& primaryForeground)
{
    QColor tint = primaryForeground;
    // The opacity scales the foreground's own alpha instead of replacing it: in regular style an
    // opaque colour ends at 0.18, a half-transparent one at 0.09.
    tint.setAlphaF(static_cast<float>(primaryForeground.alphaF() * glassFallbackTintOpacity(style)));
    return tint;
}

QLinearGradient glassRimGradient(const QRectF& bounds)
{
    // The stops are the same for every rim; only the ends follow the bounds.
    static const QGradientStops stops = [] {
        QGradientStops result;
        const int last = static_cast<int>(kGlassRimOpacities.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            QColor white(Qt::white);
            white.setAlphaF(static_cast<float>(kGlassRimOpacities[i]));
            // Five opacities put the stops at 0, 0.25, 0.5, 0.75 and 1; the double cast keeps i /
            // last from being an integer division.
            result.append({ double(i) / last, white });
        }
        return result;
    }();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    gradient.setStops(stops);
    return gradient;
}

QPainterPath GlassShape::path() const
{
    const QRectF& r = rect;
    // The outer max keeps the limit at 0 for a rectangle of negative size, since std::clamp needs
    // a lower bound no greater than the upper. A 100 by 40 rectangle caps a radius of 30 at 20.
    const qreal most = std::max<qreal>(0, std::min(r.width(), r.height()) / 2);
    auto clamp = [most](qreal value) { return std::clamp<qreal>(value, 0, most); };
    const qreal tl = clamp(topLeft);
    const qreal tr = clamp(topRight);
    const qreal br = clamp(bottomRight);
    const qreal bl = clamp(bottomLeft);
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // Qt measures angles counterclockwise from three o'clock, so starting at 90 and sweeping -90
    // runs clockwise on screen, in step with the lines.
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

GlassShape GlassShape::inset(qreal distance) const
{
    // A radius smaller than the distance turns negative here and is brought back to 0 by path().
    return { rect.adjusted(distance, distance, -distance, -distance), topLeft - distance, topRight - distance,
        bottomRight - distance, bottomLeft - distance };
}

void paintGlassMaterial(QPainter& painter, const GlassShape& shape, PalvoGlassStyle style, PalvoGlassMaterial material,
    const QColor& primaryForeground)
{
    const QPainterPath path = shape.path();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (material == PalvoGlassMaterial::fallback) {
        painter.setBrush(glassFallbackTint(style, primaryForeground));
        painter.drawPath(path);
    } else {
        // The system's glass: a light sheen, brightest along the top edge.
        const bool regular = style == PalvoGlassStyle::regular;
        QLinearGradient sheen(shape.rect.topLeft(), shape.rect.bottomLeft());
        sheen.setColorAt(0, QColor(255, 255, 255, regular ? 70 : 40));
        sheen.setColorAt(0.45, QColor(255, 255, 255, regular ? 28 : 14));
        sheen.setColorAt(1, QColor(255, 255, 255, regular ? 46 : 22));
        painter.setBrush(sheen);
        painter.drawPath(path);
    }
    painter.restore();
}

void paintGlassRim(QPainter& painter, const GlassShape& shape, qreal lineWidth)
{
    // Written as a negation so that a NaN width is rejected too.
    if (!(lineWidth > 0) || shape.rect.isEmpty())
        return;
    QPen pen(QBrush(glassRimGradient(shape.rect)), lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.inset(lineWidth / 2).path());
    painter.restore();
}

void requestGlassWindowBlur(QWindow& window, int radius)
{
    // Where the platform offers no such service, the request is dropped silently.
    if (auto blur = Platform::find<WindowBackgroundBlur>())
        blur->setBackgroundBlurRadius(window, radius);
}

} // namespace palvo
