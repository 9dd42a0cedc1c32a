/*
 * Turns an image id that names an application bundle into its icon, from the shared cache or else
 * from the icon service, and shrinks it to the requested size.
 */
#include "dock_window/DockIconImageProvider.h"

#include "dock_model/IconCacheService.h"

#include <QUrl>

namespace palvo {

DockIconImageProvider::DockIconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage DockIconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    static const QString bundlePrefix = QStringLiteral("bundle/");
    QImage image;
    if (id.startsWith(bundlePrefix)) {
        // The identifier is percent-encoded in the URL and must be decoded before it serves as a
        // key.
        const QString bundleIdentifier = QUrl::fromPercentEncoding(id.mid(bundlePrefix.size()).toUtf8());
        IconCacheService& icons = IconCacheService::shared();
        const QString key = IconCacheService::bundleKey(bundleIdentifier);
        if (std::optional<QImage> cached = icons.cache().object(key)) {
            image = *cached;
        } else {
            image = icons.appIcon(bundleIdentifier);
            // A missing icon is not cached, so a later request tries again.
            if (!image.isNull())
                icons.cache().setObject(key, image);
        }
    }
    // Shrinks but never enlarges: a 256 by 256 icon requested at 64 by 32 becomes 32 by 32.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()
        && (image.width() > requestedSize.width() || image.height() > requestedSize.height()))
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace palvo
