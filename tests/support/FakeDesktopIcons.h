/*
 * Stands in for the desktop's icon source with images held in public fields: the overrides only
 * read them, so a test changes an answer by assigning a field, and the size asked for is ignored.
 */
#pragma once

#include "platform/DesktopIcons.h"

#include <QColor>
#include <QHash>
#include <QImage>

namespace palvo::test {

// A desktop with pictures of its own, answering from what the test gave it.
class FakeDesktopIcons final : public DesktopIcons {
public:
    static QImage solid(QColor colour, int side = 64)
    {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    QHash<QString, QImage> named;
    // Differs in colour from the default file icon, so one pixel tells which of the two was
    // served.
    QImage generic = solid(Qt::darkYellow);
    QImage file = solid(Qt::darkGreen);
    QHash<QString, QImage> thumbnails;

    // A name without an entry gives a null QImage, not the generic icon.
    QImage namedIcon(const QString& icon, int) const override { return named.value(icon); }
    QImage genericApplicationIcon(int) const override { return generic; }
    QImage fileIcon(const QString&, int) const override { return file; }
    std::optional<QImage> thumbnail(const QString& path, int) const override
    {
        // Presence of the path decides, not the picture: an entry holding a null image is still
        // returned as a thumbnail.
        if (auto it = thumbnails.constFind(path); it != thumbnails.constEnd())
            return *it;
        return std::nullopt;
    }
};

} // namespace palvo::test
