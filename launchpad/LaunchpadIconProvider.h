#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

class QQmlEngine;

namespace palvo {

// Serves the launchpad's pictures to its views, scaled to the size they are drawn at:
//
//   image://palvo-launchpad/app/<bundle identifier>[?override=<icon file>]
//     an application's icon: the override file when it loads, else the icon cache's
//     entry, else the icon the cache fetches from the workspace (answered later);
//   image://palvo-launchpad/picture/<image file>[?blur=<radius>]
//     a backdrop picture, blurred by the radius (in points of a 1440-point-high screen);
//   image://palvo-launchpad/fileicon/<path>
//     the icon of a file or folder, from the icon cache (the start menu's recent files
//     and home folders).
//
// Cache look-ups and fills run on the main thread, whatever thread asks.
class LaunchpadIconProvider final : public QQuickAsyncImageProvider {
public:
    static constexpr const char* providerID = "palvo-launchpad";

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    static QUrl appIconURL(const QString& bundleIdentifier, const QString& overridePath);
    static QUrl pictureURL(const QString& path, double blurRadius);
    static QUrl fileIconURL(const QString& path);

    // The icon when it is at hand without waiting (override file or cache hit), for an
    // image of `requestedSize` (any size when invalid).
    static std::optional<QImage> immediateAppIcon(const QString& bundleIdentifier, const QString& overridePath, const QSize& requestedSize = {});
    // The picture at `path` blurred by `radius` pixels at `size`; none when it does not load.
    static std::optional<QImage> picture(const QString& path, double radius, QSize size);
    // A blur that keeps the edges opaque: the image shrunk, box-blurred three times and
    // grown back to `size`.
    static QImage blurred(const QImage& image, double radius, QSize size);

    static void registerWith(QQmlEngine& engine);
};

} // namespace palvo
