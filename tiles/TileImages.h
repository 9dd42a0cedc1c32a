#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

class QQmlEngine;

namespace palvo {

// One image a tile face draws, as a URL of the "palvo-tile" image provider. The source
// is decoded once (through the shared icon cache) at the largest size a tile is drawn;
// the few treatments the scene graph cannot do itself are baked into the image:
// clipping to a circle, the pressed darkening and the icon shadow.
//
//   image://palvo-tile/<source>/<percent-encoded payload>[?circle=0.71&dark=1&shadow=0.08&tint=80000000&rev=3]
struct TileImageRequest {
    // The size a preview's thumbnail is read at (the desktop's x-large thumbnails).
    static constexpr int previewPixelSize = 512;

    enum class Source {
        app,          // payload: bundle identifier
        file,         // payload: path of an image file (icon overrides, theme images)
        fileIcon,     // payload: path of a file or folder, its workspace icon
        trash,        // payload: "empty" or "full", the built-in Trash artwork
        minimizedWindow, // payload: preview identifier of a minimized window
        item,         // payload: path of a folder's item: an image file's picture, else its icon
        preview,      // payload: path of a file: the desktop's cached thumbnail of it, else its icon
    };

    Source source = Source::app;
    QString payload;
    // The icon cropped to the centre square of this fraction of its side (more than 1
    // adds transparent margin) and clipped to the circle inscribed in it; 0: untouched.
    double circleRatio = 0;
    bool darkened = false;
    // The image's shadow instead of the image: its silhouette in `shadowTint`, blurred
    // by this fraction of its side and padded by as much on every side; 0: no shadow.
    double shadowRatio = 0;
    QRgb shadowTint = 0;
    // Bumped when the image behind the same payload changed (previews).
    int revision = 0;

    bool operator==(const TileImageRequest&) const = default;

    QUrl url() const;
    static std::optional<TileImageRequest> parse(const QString& providerID);

    // The ratio as the URL carries it (two decimals), so a tile that changes size does
    // not ask for a new image at every step.
    static double quantizedRatio(double ratio);
};

// Serves the "palvo-tile" URLs from the icon cache and the workspace service.
class TileImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* providerID = "palvo-tile";

    TileImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The image a provider ID stands for, no larger than `requestedSize` (when valid).
    static QImage load(const QString& id, const QSize& requestedSize);
    // The image a request stands for, unscaled (a null image when it has none).
    static QImage image(const TileImageRequest& request);
    // Treatments, exposed for tests.
    static QImage clippedToCircle(const QImage& image, double ratio);
    static QImage darkened(const QImage& image, double amount = 0.35);
    // The silhouette in `tint`, blurred by `radius` pixels, on a canvas `radius` larger on
    // every side.
    static QImage shadow(const QImage& image, int radius, QRgb tint);
    // The Trash's picture: the desktop icon theme's "user-trash" or "user-trash-full" when
    // the theme has it, else the drawn bin.
    static QImage trashImage(bool full, int size);
    static QImage trashArtwork(bool full, int size);

    // The picture of an application tile's application: the icon cache's (fetched now on a
    // miss), except for Palvo's own tiles where the desktop has no application to lend
    // them a picture (the launchpad's stand-in, Palvo itself for the start menu): their
    // own artwork.
    static QImage appImage(const QString& bundleIdentifier);
    // The launchpad's and the start menu's own pictures.
    static QImage launchpadArtwork(int size);
    static QImage startMenuArtwork(int size);

    // Adds the provider to the engine unless it has it (tile view models do, as the
    // engine creates them).
    static void registerWith(QQmlEngine& engine);
};

} // namespace palvo
