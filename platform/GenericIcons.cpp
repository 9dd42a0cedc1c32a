/*
 * Paints the two fallback pictures onto transparent premultiplied images, with every measure a
 * fraction of `size`, so the proportions are the same at 16 pixels as at 512.
 */
#include "platform/GenericIcons.h"

#include <QLinearGradient>
#include <QPainter>

namespace palvo::GenericIcons {

QImage fileSystemItem(bool folder, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (folder) {
        painter.setBrush(QColor(0x6c, 0xb4, 0xf0));
        painter.drawRoundedRect(QRectF(size * 0.1, size * 0.22, size * 0.38, size * 0.16), size * 0.04, size * 0.04);
        painter.setBrush(QColor(0x8c, 0xc8, 0xf8));
        // The body must be painted after the tab: the tab ends at 0.38 of the height and the body
        // begins at 0.3, so the body covers the tab's lower rounded corners.
        painter.drawRoundedRect(QRectF(size * 0.1, size * 0.3, size * 0.8, size * 0.52), size * 0.06, size * 0.06);
    } else {
        painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
        painter.drawRoundedRect(QRectF(size * 0.22, size * 0.1, size * 0.56, size * 0.8), size * 0.04, size * 0.04);
        painter.setBrush(QColor(0xc8, 0xc8, 0xcc));
        // The lines start at 0.25 to 0.65 of the height; at size 100 the last covers 65 to 68,
        // within the page's end at 90.
        for (int line = 0; line < 5; ++line)
            painter.drawRect(QRectF(size * 0.3, size * (0.25 + line * 0.1), size * 0.4, size * 0.03));
    }
    painter.end();
    return image;
}

QImage application(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF tile(size * 0.12, size * 0.12, size * 0.76, size * 0.76);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, QColor(0xa4, 0xa4, 0xaa));
    shade.setColorAt(1, QColor(0x7c, 0x7c, 0x82));
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, size * 0.17, size * 0.17);
    painter.end();
    return image;
}

} // namespace palvo::GenericIcons
