// Icons of the simulated desktop: an image file when the application names one, else a
// rounded tile with a simple glyph. Drawn on QImage only, so any thread may render.
#include "platform/sim/SimDesktop.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace palvo {

namespace {

// Builds the glyph's outline inside box. Measures are fractions of the box or of r, half its
// width, so the shape scales with the icon. A name that matches no branch gives a plain filled
// ellipse.
QPainterPath glyphPath(const QString& glyph, const QRectF& box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double r = box.width() / 2;
    if (glyph == QStringLiteral("square")) {
        path.addRoundedRect(box.adjusted(r * 0.2, r * 0.2, -r * 0.2, -r * 0.2), r * 0.2, r * 0.2);
    } else if (glyph == QStringLiteral("triangle")) {
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left(), box.bottom());
        path.closeSubpath();
    } else if (glyph == QStringLiteral("diamond")) {
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), c.y());
        path.lineTo(c.x(), box.bottom());
        path.lineTo(box.left(), c.y());
        path.closeSubpath();
    } else if (glyph == QStringLiteral("ring")) {
        path.addEllipse(box);
        // The inner ellipse has a radius of 0.55 r. The odd-even rule counts the area inside both
        // ellipses as outside, which makes the hole.
        path.addEllipse(box.adjusted(r * 0.45, r * 0.45, -r * 0.45, -r * 0.45));
        path.setFillRule(Qt::OddEvenFill);
    } else if (glyph == QStringLiteral("bars")) {
        // The bars start at 0, 0.38 and 0.76 of the height and are 0.22 tall, so the last ends at
        // 0.98 and the gaps are 0.16.
        for (int i = 0; i < 3; ++i)
            path.addRoundedRect(QRectF(box.left(), box.top() + i * box.height() * 0.38, box.width(), box.height() * 0.22), r * 0.1, r * 0.1);
    } else if (glyph == QStringLiteral("grid")) {
        // Two cells of 0.42 with the second starting at 0.58 fill the width exactly and leave a
        // gap of 0.16.
        const double cell = box.width() * 0.42;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                path.addRoundedRect(QRectF(box.left() + column * box.width() * 0.58, box.top() + row * box.height() * 0.58, cell, cell), r * 0.1, r * 0.1);
    } else if (glyph == QStringLiteral("wave")) {
        path.moveTo(box.left(), c.y());
        // One full sine period in 32 straight pieces. The sine is subtracted because y grows
        // downwards, so the wave rises first.
        for (int i = 1; i <= 32; ++i) {
            const double t = i / 32.0;
            path.lineTo(box.left() + t * box.width(), c.y() - std::sin(t * 2 * M_PI) * r * 0.5);
        }
        // The caller fills paths without a pen, so the open line is turned into a band 0.25 r
        // wide; filled as it is, it would show the area between curve and chord.
        QPainterPathStroker stroker;
        stroker.setWidth(r * 0.25);
        stroker.setCapStyle(Qt::RoundCap);
        return stroker.createStroke(path);
    } else if (glyph == QStringLiteral("star")) {
        for (int i = 0; i < 10; ++i) {
            // Starts straight up and turns 36 degrees per point, alternating between the outer
            // radius r and the inner 0.45 r, which gives five tips.
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const double radius = (i % 2 == 0) ? r : r * 0.45;
            const QPointF point(c.x() + std::cos(angle) * radius, c.y() + std::sin(angle) * radius);
            i == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        path.closeSubpath();
    } else if (glyph == QStringLiteral("face")) {
        path.addRoundedRect(box, r * 0.25, r * 0.25);
        // The eyes and the mouth lie inside the rounded square, so the odd-even rule cuts them out
        // as holes.
        path.addEllipse(QPointF(c.x() - r * 0.35, c.y() - r * 0.2), r * 0.1, r * 0.16);
        path.addEllipse(QPointF(c.x() + r * 0.35, c.y() - r * 0.2), r * 0.1, r * 0.16);
        path.addRect(QRectF(c.x() - r * 0.4, c.y() + r * 0.3, r * 0.8, r * 0.1));
        path.setFillRule(Qt::OddEvenFill);
    } else {
        path.addEllipse(box);
    }
    return path;
}

} // namespace

QImage SimDesktop::renderIcon(const SimIcon& icon, int size)
{
    if (!icon.path.isEmpty()) {
        QImage loaded(icon.path);
        // A file that cannot be loaded falls through to the drawn tile.
        if (!loaded.isNull())
            return loaded.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the area around the tile must be cleared before
    // drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 100 the tile spans 10 to 90, and the glyph box below, inset by another 22, spans 32
    // to 68.
    const QRectF tile(size * 0.1, size * 0.1, size * 0.8, size * 0.8);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, icon.color.lighter(125));
    gradient.setColorAt(1, icon.color.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, size * 0.18, size * 0.18);
    // Slightly see-through white lets a little of the tile's color show in the glyph.
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(glyphPath(icon.glyph, tile.adjusted(size * 0.22, size * 0.22, -size * 0.22, -size * 0.22)));
    // Ends painting before the image is returned, so no active painter still refers to it.
    painter.end();
    return image;
}

} // namespace palvo
