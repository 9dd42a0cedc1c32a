/*
 * Builds image URLs for icons and backdrops and answers the requests the QML engine makes for
 * them. A request is split into kind, payload and query at once, but the image work is queued to
 * the application's thread, where the icon cache is used. The answer travels back through a
 * Response, which finishes once with an image or with a null one. An application icon is first
 * sought among those at hand, and only then requested from the cache with a callback.
 */
#include "launchpad/LaunchpadIconProvider.h"

#include "dock_model/IconCacheService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "themes/GlassBackdrop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace palvo {

namespace {

// Only shrinks, keeping the aspect: 200 × 100 requested at 64 × 64 becomes 64 × 32. An image that
// already fits, or a request with a zero or invalid side, gets the original back.
QImage scaledTo(const QImage& image, const QSize& requestedSize)
{
    if (image.isNull() || !requestedSize.isValid() || requestedSize.isEmpty())
        return image;
    if (image.width() <= requestedSize.width() && image.height() <= requestedSize.height())
        return image;
    return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The engine deletes a response once it has finished, and only then; one it no longer
// wants (its image went away, or the engine itself) is cancelled, and finishing it then
// at once lets the engine delete it while it still can. A response left unfinished
// outlives the engine, and with it the provider it holds.
class Response final : public QQuickImageResponse {
public:
    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }

    void cancel() override { finish(QImage()); }

    // From the main thread (the answer) or the engine's (a cancel), once.
    void finish(const QImage& image)
    {
        // The atomic exchange lets the first caller through and turns the later ones away, so a
        // cancel and a late answer cannot both write the image or emit the signal.
        if (done_.exchange(true))
            return;
        // Stored before the signal, because textureFactory() reads it once the response has
        // finished.
        image_ = image;
        emit finished();
    }

private:
    QImage image_;
    std::atomic<bool> done_ = false;
};

} // namespace

QUrl LaunchpadIconProvider::appIconURL(const QString& bundleIdentifier, const QString& overridePath)
{
    // Both values are filled in by one arg() call, so percent signs in the encoded identifier are
    // not taken for place markers.
    QUrl url(QStringLiteral("image://%1/app/%2").arg(QLatin1String(providerID), QString::fromLatin1(QUrl::toPercentEncoding(bundleIdentifier))));
    if (!overridePath.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("override"), QString::fromLatin1(QUrl::toPercentEncoding(overridePath)));
        url.setQuery(query);
    }
    return url;
}

QUrl LaunchpadIconProvider::pictureURL(const QString& path, double blurRadius)
{
    QUrl url(QStringLiteral("image://%1/picture/%2").arg(QLatin1String(providerID), QString::fromLatin1(QUrl::toPercentEncoding(path))));
    // Without the blur item the request handler reads an empty value, which converts to a radius
    // of 0.
    if (blurRadius > 0) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("blur"), QString::number(blurRadius));
        url.setQuery(query);
    }
    return url;
}

QUrl LaunchpadIconProvider::fileIconURL(const QString& path)
{
    return QUrl(QStringLiteral("image://%1/fileicon/%2").arg(QLatin1String(providerID), QString::fromLatin1(QUrl::toPercentEncoding(path))));
}

// Returns the image at whatever size it was found; the caller scales it. An override that fails to
// load falls through to the application's own icon.
std::optional<QImage> LaunchpadIconProvider::immediateAppIcon(const QString& bundleIdentifier, const QString& overridePath, const QSize& requestedSize)
{
    IconCacheService& icons = IconCacheService::shared();
    if (!overridePath.isEmpty())
        if (std::optional<QImage> image = icons.imageFromFile(QUrl::fromLocalFile(overridePath)))
            return image;
    if (std::optional<QImage> image = icons.cache().object(IconCacheService::bundleKey(bundleIdentifier)))
        return image;
    // The copy loaded before the launchpad opened serves any size up to its own.
    const int prepared = LaunchpadOverlayService::preparedIconPixelSize();
    // A larger request gets nothing here, since scaledTo() would not enlarge the prepared copy;
    // the caller then asks the cache for the icon.
    if (requestedSize.isValid() && !requestedSize.isEmpty() && requestedSize.width() <= prepared && requestedSize.height() <= prepared)
        return icons.cache().object(IconCacheService::fittedBundleKey(bundleIdentifier, prepared));
    return std::nullopt;
}

QImage LaunchpadIconProvider::blurred(const QImage& image, double radius, QSize size) { return blurredPicture(image, radius, size); }

std::optional<QImage> LaunchpadIconProvider::picture(const QString& path, double radius, QSize size)
{
    const std::optional<QImage> image = IconCacheService::shared().imageFromFile(QUrl::fromLocalFile(path));
    if (!image)
        return std::nullopt;
    // Without a usable size the picture keeps its own dimensions, and the crop below changes
    // nothing.
    QSize target = size.isValid() && !size.isEmpty() ? size : image->size();
    // The picture fills the requested frame keeping its aspect: crop it to that aspect.
    QImage cropped = *image;
    if (target.width() > 0 && target.height() > 0) {
        const double aspect = double(target.width()) / target.height();
        const double imageAspect = double(image->width()) / std::max(1, image->height());
        // Too wide, so the sides are cut equally: 4000 × 2000 for a 1600 × 1200 frame keeps a
        // width of 2667, starting at x = 666.
        if (imageAspect > aspect) {
            const int w = std::max(1, int(std::lround(image->height() * aspect)));
            cropped = image->copy((image->width() - w) / 2, 0, w, image->height());
        } else if (imageAspect < aspect) {
            // Too tall, so top and bottom are cut: 1000 × 1000 for a 2000 × 1000 frame keeps a
            // height of 500, starting at y = 250.
            const int h = std::max(1, int(std::lround(image->width() / aspect)));
            cropped = image->copy(0, (image->height() - h) / 2, image->width(), h);
        }
    }
    return blurred(cropped, radius, target);
}

QQuickImageResponse* LaunchpadIconProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new Response;
    // The engine may delete the response before the queued work or the icon callback runs; the
    // guard then reads null and both skip it.
    QPointer<Response> guard(response);
    const qsizetype queryStart = id.indexOf(u'?');
    const QString path = queryStart < 0 ? id : id.left(queryStart);
    const QUrlQuery query(queryStart < 0 ? QString() : id.mid(queryStart + 1));
    const QString kind = path.section(u'/', 0, 0);
    // Takes everything after the first slash, so a file path keeps its own slashes.
    const QString payload = QUrl::fromPercentEncoding(path.section(u'/', 1).toUtf8());

    auto work = [guard, kind, payload, query, requestedSize] {
        if (!guard)
            return;
        if (kind == QStringLiteral("picture")) {
            const double radius = query.queryItemValue(QStringLiteral("blur")).toDouble();
            // The radius is in points of the reference height; scale it to the drawn height.
            const double pixels = requestedSize.height() > 0 ? radius * requestedSize.height() / 1440.0 : radius;
            guard->finish(picture(payload, pixels, requestedSize).value_or(QImage()));
            return;
        }
        if (kind == QStringLiteral("fileicon")) {
            guard->finish(scaledTo(IconCacheService::shared().iconForFile(QUrl::fromLocalFile(payload)), requestedSize));
            return;
        }
        // An unknown kind is still finished, with a null image, because an unfinished response
        // would never be released.
        if (kind != QStringLiteral("app")) {
            guard->finish(QImage());
            return;
        }
        const QString overridePath = QUrl::fromPercentEncoding(query.queryItemValue(QStringLiteral("override")).toUtf8());
        if (std::optional<QImage> image = immediateAppIcon(payload, overridePath, requestedSize)) {
            guard->finish(scaledTo(*image, requestedSize));
            return;
        }
        IconCacheService::shared().cachedAppIcon(payload, [guard, requestedSize](const QImage& image) {
            if (guard)
                guard->finish(scaledTo(image, requestedSize));
        });
    };
    // Answered after the engine has connected to the response, on the main thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::QueuedConnection);
    return response;
}

void LaunchpadIconProvider::registerWith(QQmlEngine& engine)
{
    // Repeated calls for one engine keep the first provider. The engine takes ownership of the one
    // it is given.
    if (!engine.imageProvider(QLatin1String(providerID)))
        engine.addImageProvider(QLatin1String(providerID), new LaunchpadIconProvider);
}

} // namespace palvo
