#pragma once

#include "dock_model/IconCache.h"
#include "foundation/HeapTrim.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

class Workspace;

// Application icons, file icons and the pictures of image files for every view that
// shows them (tiles, folder popovers, the launchpad, the start menu, the switcher,
// drags, the settings window), fetched once from the workspace or the disk and kept in
// one process-wide cache of at most 256 images, so a view that redraws does not fetch
// again. Nothing is persisted and nothing is invalidated: an image stays under its key
// until the cache evicts it, or, where the workspace or the disk can give it again,
// until the heap is trimmed while no view shares its pixels.
//
// Keys come in four families that never collide: "bundle:" + bundle identifier (an
// application's icon, or the fallback image), "bundle@" + pixel size + ":" + bundle
// identifier (the same icon prepared for a view that never draws it larger), "path:" +
// file-system path (the
// workspace icon of a file or folder), "image:" + file-system path (the picture in an
// image file). The path is the URL's path as given.
//
// Images are stored at most `largestDrawnPixelSize` pixels on their longer side: the
// largest a tile is ever drawn. Views load them a step above the largest size their
// tiles are drawn at (`drawnPixelSize`); nothing decodes an icon again when a magnified
// tile changes size.
//
// The synchronous operations run on the main thread; `cachedAppIcon` asks the
// workspace on a background queue. The cache itself is safe from any thread.
class IconCacheService final {
    PALVO_SHARED_INSTANCE(IconCacheService)

public:
    static constexpr int countLimit = 256;
    // 128 points, the largest magnified tile, at a backing scale of 2.
    static constexpr int largestDrawnPixelSize = 256;
    // The pixel size views load an icon at for tiles drawn at most `largestSide` points
    // on a screen of `devicePixelRatio`: the next of a few steps (each 1.5 times or twice
    // the one before) above that size with room for a hover's growth, so that a picture is
    // never scaled down much more than twice where it is drawn (drawing a large picture
    // small costs time and loses detail) and a magnified tile's changing size reloads
    // nothing. At most `largestDrawnPixelSize`.
    static int drawnPixelSize(double largestSide, double devicePixelRatio);

    static QString bundleKey(const QString& bundleIdentifier) { return QStringLiteral("bundle:") + bundleIdentifier; }
    static QString fittedBundleKey(const QString& bundleIdentifier, int pixelSize)
    {
        return QStringLiteral("bundle@%1:").arg(pixelSize) + bundleIdentifier;
    }
    static QString pathKey(const QUrl& url) { return QStringLiteral("path:") + fileSystemPath(url); }
    static QString imageKey(const QUrl& url) { return QStringLiteral("image:") + fileSystemPath(url); }
    // The URL's path: the local file's path for a file URL, else the URL's path part.
    static QString fileSystemPath(const QUrl& url);

    ~IconCacheService();

    IconCache& cache() { return *cache_; }
    const IconCache& cache() const { return *cache_; }

    // The icon of the application with `bundleIdentifier`. A cached icon is handed to
    // `completion` at once, inside this call. Otherwise the workspace is asked on a
    // background queue, the icon (or the fallback image when no such application is
    // installed) is cached there, and `completion` runs later on the main thread.
    using IconCompletion = std::function<void(const QImage&)>;
    void cachedAppIcon(const QString& bundleIdentifier, IconCompletion completion);

    // Fetches the application's icon in the background for a view that draws it at most
    // `pixelSize` pixels, and keeps it at that size under `fittedBundleKey`: a view that
    // opens later finds it ready without the cache holding the largest size a tile needs.
    // Nothing is fetched when either key has an entry.
    void prepareAppIcon(const QString& bundleIdentifier, int pixelSize);

    // Stores the workspace icon of the application bundle at `applicationURL` under
    // the identifier, replacing any entry (a bundle dropped on the dock).
    void storeAppIcon(const QString& bundleIdentifier, const QUrl& applicationURL);

    // The workspace's icon of the file or folder at `url`: an application's own icon for
    // an application bundle, the icon of the file's type for a file on disk, the generic
    // icon otherwise (a missing file too). Always an image; cached under "path:".
    QImage iconForFile(const QUrl& url);

    // The picture in the image file at `url`, cached under "image:". None when the file
    // cannot be read as an image; a failure is not cached, so the next call tries again.
    std::optional<QImage> imageFromFile(const QUrl& url);

    // The application's icon as `cachedAppIcon` finds it, synchronously and uncached.
    QImage appIcon(const QString& bundleIdentifier) const;
    // The cached icon of the application, else `appIcon`'s, stored in the cache: for the
    // views that draw an icon at once.
    QImage cachedAppIconNow(const QString& bundleIdentifier);

    // Whether the file at `url` is an image, by its type (the file's content type when
    // it can be read, else the type its name's extension stands for). False for a URL
    // that is not a file URL and for a directory, whatever its name.
    static bool isImageFile(const QUrl& url);

    // The image of an application that cannot be found: the desktop's generic application
    // picture where the desktop has one, else a drawn application symbol.
    static QImage fallbackAppIcon();

private:
    IconCacheService();

    std::shared_ptr<IconCache> cache_;
    HeapTrimmer::ReleaseToken releaseStep_;
    SerialQueue queue_ { QStringLiteral("verinalt.Palvo.IconCache") };
};

} // namespace palvo
