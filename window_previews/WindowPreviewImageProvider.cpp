/*
 * Builds the image URLs that preview cards use and answers them with pictures from the
 * application's caches. A URL carries a kind, an identifier and, for window pictures, a
 * generation; requestImage splits the first two off and lookUp picks the cache by kind. The lookup
 * runs on the main thread whichever thread asks, and scaling happens afterwards on the asking
 * thread.
 */
#include "window_previews/WindowPreviewImageProvider.h"

#include "dock_model/IconCacheService.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "window_previews/WindowSwitcherService.h"
#include "workspace/WorkspaceService.h"

#include <QMetaObject>
#include <QUrl>
#include <QThread>
#include <QCoreApplication>

namespace palvo {

namespace {

QImage lookUp(const QString& kind, const QString& identifier)
{
    // Undoes the percent-encoding of appIconSource, which keeps a slash inside an identifier from
    // being taken for a separator.
    if (kind == QLatin1String("app"))
        return IconCacheService::shared().cachedAppIconNow(QString::fromUtf8(QByteArray::fromPercentEncoding(identifier.toUtf8())));
    if (kind == QLatin1String("focus"))
        return SharedInstances::exists<WindowSwitcherService>() ? WindowSwitcherService::shared().focusPreview().get() : QImage();
    const bool minimized = kind == QLatin1String("m");
    if (!SharedInstances::exists<WorkspaceService>())
        return {};
    const auto& service = WorkspaceService::shared();
    if (minimized) {
        auto it = service.minimizedWindowPreviews().get().constFind(identifier);
        if (it != service.minimizedWindowPreviews().get().cend())
            return it->image();
    }
    // Reached for open windows and for minimized ones without a picture of their own.
    auto it = service.appWindowPreviews().get().constFind(identifier);
    return it != service.appWindowPreviews().get().cend() ? it->image() : QImage();
}

} // namespace

WindowPreviewImageProvider::WindowPreviewImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

// For identifier 42, minimized, at generation 7 the path is m/42/7. requestImage ignores the 7; it
// makes the URL differ, so QML does not reuse the picture it cached for the earlier one.
QString WindowPreviewImageProvider::source(const QString& previewIdentifier, bool minimized, quint64 generation)
{
    return QStringLiteral("image://%1/%2/%3/%4").arg(QLatin1String(providerID), minimized ? QStringLiteral("m") : QStringLiteral("o"), previewIdentifier).arg(generation);
}

QString WindowPreviewImageProvider::appIconSource(const QString& bundleIdentifier)
{
    return QStringLiteral("image://%1/app/%2").arg(QLatin1String(providerID), QString::fromLatin1(QUrl::toPercentEncoding(bundleIdentifier)));
}

QImage WindowPreviewImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    const QString kind = parts.at(0);
    const QString identifier = parts.at(1);
    // The caches belong to the main thread; a request from the scene graph's loader
    // thread reads them there.
    QImage image;
    // A blocking queued call to the current thread would deadlock, so the main thread looks up
    // directly. On another thread the wait also keeps the locals captured by reference alive until
    // the lambda has run.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        image = lookUp(kind, identifier);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { image = lookUp(kind, identifier); }, Qt::BlockingQueuedConnection);
    // A null image would count as a failed load in QML, so a transparent pixel stands in for it.
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    // An unset size, or one with a zero side, leaves the picture unscaled. Otherwise it is fitted
    // inside the request: 400 x 400 asked for at 192 x 120 becomes 120 x 120.
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace palvo
