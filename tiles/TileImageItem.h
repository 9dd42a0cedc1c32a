#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// Where a picture of `imageSize` (pixels) shows in an item of `itemSize` (logical) that
// fills it as `fill` says: `target` in the item, `source` in the picture. Without the
// picture's own aspect kept (stretch) it covers the item; fitted, it is centred within
// it; cropped, it covers the item and only the centre of the picture shows.
struct TileImagePlacement {
    enum class Fill { stretch, fit, crop };

    QRectF target;
    QRectF source;
    // A picture at rest is drawn from a copy at exactly the pixels it covers, centred
    // where the scaled one would lie: the nearest whole size.
    QSize exactPixels;
    QRectF exactTarget;

    static TileImagePlacement place(const QSize& imageSize, const QSizeF& itemSize, Fill fill, qreal ratio);
};

// A picture of the tile images ("image://palvo-tile/…"), in place of a QML Image for
// the pictures a tile face draws. Loaded as an Image loads it (the provider's image,
// no larger than `sourceSize`), it is drawn scaled while its size changes, at every
// step of a magnification; once the size has stood still for a moment, it is drawn
// from a copy made at exactly the pixels it covers (at once, for a size back at the
// whole pixels of the copy it keeps). The software renderer then copies the picture
// instead of resampling it at every frame, which cost more than anything else a frame
// of a magnified dock draws: every tile moves, so every tile is drawn again, and most
// of them at rest.
class TileImageItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(TileImage)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged FINAL)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged FINAL)
    // Whether textures drawn smaller than the picture use mipmaps (hardware renderers).
    Q_PROPERTY(bool mipmap READ mipmap WRITE setMipmap NOTIFY mipmapChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)

public:
    // Image's values, so that faces name them as they would for an Image.
    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2 };
    Q_ENUM(FillMode)
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    // How long a size stands still before the picture is drawn from an exact copy.
    static constexpr int settleMilliseconds = 150;

    explicit TileImageItem(QQuickItem* parent = nullptr);
    ~TileImageItem() override;

    QUrl source() const { return source_; }
    void setSource(const QUrl& source);
    QSize sourceSize() const { return sourceSize_; }
    void setSourceSize(const QSize& size);
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode);
    bool mipmap() const { return mipmap_; }
    void setMipmap(bool mipmap);
    Status status() const { return status_; }

    // The picture as loaded (for tests and the drawing).
    const QImage& image() const { return image_; }
    // Whether the last frame drew the exact copy.
    bool drawsExactCopy() const { return drawsExact_; }

signals:
    void sourceChanged();
    void sourceSizeChanged();
    void fillModeChanged();
    void mipmapChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void timerEvent(QTimerEvent* event) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void load();
    void unsettle();

    QUrl source_;
    QSize sourceSize_;
    FillMode fillMode_ = Stretch;
    bool mipmap_ = false;
    Status status_ = Null;
    QImage image_;
    // Bumped with each picture loaded, so that the node makes its textures again.
    quint64 imageGeneration_ = 0;
    bool settled_ = false;
    bool drawsExact_ = false;
    QBasicTimer settle_;
};

} // namespace palvo
