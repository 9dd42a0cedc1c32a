#include "dock_model/IconCacheService.h"

#include <algorithm>
#include <utility>

#include "foundation/HeapTrim.h"
#include "platform/DesktopIcons.h"
#include "platform/GenericIcons.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace palvo {

namespace {

// Scales an image down so its longer side is at most `limit` pixels.
QImage fittedTo(QImage image, int limit)
{
    if (image.isNull() || (image.width() <= limit && image.height() <= limit))
        return image;
    return image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Scales an image down so its longer side is at most the largest size a tile is drawn.
QImage fittedToLargestDrawnSize(QImage image) { return fittedTo(std::move(image), IconCacheService::largestDrawnPixelSize); }

// The workspace's icon of an application at most `limit` pixels on its longer side, or
// the fallback image when the workspace has no application with the identifier. Safe
// from any thread.
QImage lookUpAppIcon(const std::shared_ptr<Workspace>& workspace, const QString& bundleIdentifier,
    int limit = IconCacheService::largestDrawnPixelSize)
{
    if (workspace) {
        if (auto url = workspace->urlForApplication(bundleIdentifier)) {
            QImage icon = fittedTo(workspace->iconForFile(IconCacheService::fileSystemPath(*url)), limit);
            if (!icon.isNull())
                return icon;
        } else if (auto icon = workspace->iconForApplication(bundleIdentifier); icon && !icon->isNull()) {
            return fittedTo(*icon, limit);
        }
    }
    return IconCacheService::fallbackAppIcon();
}

bool isImageType(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    const auto isImage = [](const QString& name) { return name.startsWith(QStringLiteral("image/")); };
    if (isImage(type.name()))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(), isImage);
}

} // namespace

IconCacheService::IconCacheService()
    : cache_(std::make_shared<IconCache>(countLimit))
    // Once drawn, the views hold their pictures at the sizes they draw; the cache's larger
    // copies would only wait for a view that asks again, which can fetch them again.
    , releaseStep_(HeapTrimmer::shared().addReleaseStep([cache = cache_] { cache->releaseFetchable(); }))
{
}

IconCacheService::~IconCacheService() = default;

QString IconCacheService::fileSystemPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

void IconCacheService::cachedAppIcon(const QString& bundleIdentifier, IconCompletion completion)
{
    assertMainThread("IconCacheService::cachedAppIcon");
    const QString key = bundleKey(bundleIdentifier);
    if (auto cached = cache_->object(key)) {
        if (completion)
            completion(*cached);
        return;
    }
    // The background job owns what it uses, so it may finish after the service is gone.
    // Two misses for the same identifier each fetch; the later store stays.
    queue_.async(
        [workspace = Platform::find<Workspace>(), cache = cache_, bundleIdentifier, key] {
            QImage icon = lookUpAppIcon(workspace, bundleIdentifier);
            cache->setObject(key, icon);
            return icon;
        },
        [completion = std::move(completion)](QImage icon) {
            if (completion)
                completion(icon);
        });
}

void IconCacheService::prepareAppIcon(const QString& bundleIdentifier, int pixelSize)
{
    assertMainThread("IconCacheService::prepareAppIcon");
    const QString key = fittedBundleKey(bundleIdentifier, pixelSize);
    if (pixelSize <= 0 || cache_->contains(key) || cache_->contains(bundleKey(bundleIdentifier)))
        return;
    queue_.run([workspace = Platform::find<Workspace>(), cache = cache_, bundleIdentifier, key, pixelSize] {
        // Scaled once from the workspace's picture; the fallback image comes at its own size.
        cache->setObject(key, fittedTo(lookUpAppIcon(workspace, bundleIdentifier, pixelSize), pixelSize));
    });
}

void IconCacheService::storeAppIcon(const QString& bundleIdentifier, const QUrl& applicationURL)
{
    const QImage icon = fittedToLargestDrawnSize(Platform::get<Workspace>().iconForFile(fileSystemPath(applicationURL)));
    // The workspace may not know the bundle under its identifier: this entry is not made again.
    cache_->setObject(bundleKey(bundleIdentifier), icon, IconCache::Retention::untilEvicted);
}

QImage IconCacheService::iconForFile(const QUrl& url)
{
    const QString key = pathKey(url);
    if (auto cached = cache_->object(key))
        return *cached;
    const QImage icon = fittedToLargestDrawnSize(Platform::get<Workspace>().iconForFile(fileSystemPath(url)));
    cache_->setObject(key, icon);
    return icon;
}

QImage IconCacheService::cachedAppIconNow(const QString& bundleIdentifier)
{
    const QString key = bundleKey(bundleIdentifier);
    if (std::optional<QImage> cached = cache_->object(key))
        return *cached;
    QImage icon = appIcon(bundleIdentifier);
    if (!icon.isNull())
        cache_->setObject(key, icon);
    return icon;
}

std::optional<QImage> IconCacheService::imageFromFile(const QUrl& url)
{
    const QString key = imageKey(url);
    if (auto cached = cache_->object(key))
        return cached;
    // Only files on disk: a URL of another scheme is never fetched from here.
    if (!url.isLocalFile())
        return std::nullopt;
    // Any setting or theme may name any path: only a regular file of a picture's size.
    const std::unique_ptr<PictureFile> picture = PictureFile::open(url.toLocalFile());
    if (!picture)
        return std::nullopt;
    QImageReader& reader = picture->reader;
    reader.setAutoTransform(true);
    // Decode large pictures straight at the largest size they are drawn.
    const QSize size = reader.size();
    const int limit = largestDrawnPixelSize;
    if (size.isValid() && (size.width() > limit || size.height() > limit))
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    QImage image = picture->read();
    if (image.isNull())
        return std::nullopt; // not cached: the next call reads the file again
    image = fittedToLargestDrawnSize(std::move(image));
    cache_->setObject(key, image);
    return image;
}

QImage IconCacheService::appIcon(const QString& bundleIdentifier) const
{
    return lookUpAppIcon(Platform::find<Workspace>(), bundleIdentifier);
}

bool IconCacheService::isImageFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    QMimeDatabase database;
    if (info.exists()) {
        // Only a plain file is read to learn its type: opening a named pipe waits for a
        // writer that may never come, and a device or a socket is no picture.
        if (!info.isFile())
            return false;
        return isImageType(database.mimeTypeForFile(info));
    }
    // Nothing to read: the type the name's extension stands for.
    return isImageType(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension));
}

QImage IconCacheService::fallbackAppIcon()
{
    if (const auto desktop = Platform::find<DesktopIcons>())
        return desktop->genericApplicationIcon(largestDrawnPixelSize);
    // Drawn once (the first caller may be any thread); copies share the pixels.
    static const QImage drawn = GenericIcons::application(largestDrawnPixelSize);
    return drawn;
}

int IconCacheService::drawnPixelSize(double largestSide, double devicePixelRatio)
{
    // A hovered face may grow a little past its tile.
    constexpr double hoverRoom = 1.25;
    const double needed = largestSide * std::max(devicePixelRatio, 1.0) * hoverRoom;
    for (int step : { 32, 48, 64, 96, 128, 192 })
        if (needed <= step)
            return step;
    return largestDrawnPixelSize;
}

} // namespace palvo
