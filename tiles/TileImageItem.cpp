#include "tiles/TileImageItem.h"

#include "tiles/TileImages.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace palvo {

namespace {

// A drawn size this close to whole pixels is drawn at them: no eye tells the difference,
// and the renderer copies the picture instead of resampling it.
constexpr qreal kWholePixelTolerance = 0.05;

bool nearlyWhole(qreal pixels)
{
    return std::abs(pixels - std::round(pixels)) <= kWholePixelTolerance;
}

// The node keeps the picture's textures: the picture as loaded, drawn scaled while the
// size changes, and its copy at the pixels a size at rest covers.
class TileImageNode final : public QSGNode {
public:
    QSGImageNode* image = nullptr;
    std::unique_ptr<QSGTexture> scaled;
    std::unique_ptr<QSGTexture> exact;
    QSize exactPixels;
    QRectF exactSource;
    quint64 generation = 0;

    ~TileImageNode() override
    {
        // The image node goes before the textures it shows.
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }
};

} // namespace

TileImagePlacement TileImagePlacement::place(const QSize& imageSize, const QSizeF& itemSize, Fill fill, qreal ratio)
{
    TileImagePlacement placement;
    if (imageSize.isEmpty() || itemSize.isEmpty() || !(ratio > 0))
        return placement;
    const qreal pw = imageSize.width();
    const qreal ph = imageSize.height();
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    placement.source = QRectF(0, 0, pw, ph);
    placement.target = QRectF(0, 0, w, h);
    switch (fill) {
    case Fill::stretch:
        break;
    case Fill::fit: {
        const qreal scale = std::min(w / pw, h / ph);
        const QSizeF painted(pw * scale, ph * scale);
        placement.target = QRectF(QPointF((w - painted.width()) / 2, (h - painted.height()) / 2), painted);
        break;
    }
    case Fill::crop: {
        const qreal scale = std::max(w / pw, h / ph);
        const QSizeF shown(w / scale, h / scale);
        placement.source = QRectF(QPointF((pw - shown.width()) / 2, (ph - shown.height()) / 2), shown);
        break;
    }
    }
    const QSizeF pixels = placement.target.size() * ratio;
    placement.exactPixels = QSize(std::max(1, qRound(pixels.width())), std::max(1, qRound(pixels.height())));
    const QSizeF exactSize = QSizeF(placement.exactPixels) / ratio;
    placement.exactTarget = QRectF(placement.target.center() - QPointF(exactSize.width() / 2, exactSize.height() / 2), exactSize);
    return placement;
}

TileImageItem::TileImageItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

TileImageItem::~TileImageItem() = default;

void TileImageItem::setSource(const QUrl& source)
{
    if (source_ == source)
        return;
    source_ = source;
    emit sourceChanged();
    load();
}

void TileImageItem::setSourceSize(const QSize& size)
{
    if (sourceSize_ == size)
        return;
    sourceSize_ = size;
    emit sourceSizeChanged();
    load();
}

void TileImageItem::setFillMode(FillMode mode)
{
    if (fillMode_ == mode)
        return;
    fillMode_ = mode;
    emit fillModeChanged();
    unsettle();
}

void TileImageItem::setMipmap(bool mipmap)
{
    if (mipmap_ == mipmap)
        return;
    mipmap_ = mipmap;
    ++imageGeneration_;
    emit mipmapChanged();
    update();
}

void TileImageItem::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void TileImageItem::load()
{
    // All its values first: the picture is read once.
    if (!isComponentComplete())
        return;
    const Status before = status_;
    image_ = QImage();
    if (source_.isEmpty()) {
        status_ = Null;
    } else {
        // The provider's own reading of the request, with the ID an Image hands it.
        if (source_.scheme() == QLatin1String("image") && source_.host() == QLatin1String(TileImageProvider::providerID))
            image_ = TileImageProvider::load(source_.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), sourceSize_);
        status_ = image_.isNull() ? Error : Ready;
    }
    ++imageGeneration_;
    unsettle();
    if (status_ != before)
        emit statusChanged();
}

void TileImageItem::unsettle()
{
    settled_ = false;
    if (image_.isNull())
        settle_.stop();
    else
        settle_.start(settleMilliseconds, this);
    update();
}

void TileImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A tile that only moves draws the same picture.
    if (newGeometry.size() != oldGeometry.size())
        unsettle();
}

void TileImageItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != settle_.timerId()) {
        QQuickItem::timerEvent(event);
        return;
    }
    settle_.stop();
    settled_ = true;
    if (!drawsExact_)
        update();
}

QSGNode* TileImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* window = this->window();
    auto fill = TileImagePlacement::Fill::stretch;
    if (fillMode_ == PreserveAspectFit)
        fill = TileImagePlacement::Fill::fit;
    else if (fillMode_ == PreserveAspectCrop)
        fill = TileImagePlacement::Fill::crop;
    const qreal ratio = window ? window->effectiveDevicePixelRatio() : 1;
    const TileImagePlacement placement = TileImagePlacement::place(image_.size(), size(), fill, ratio);
    if (!window || image_.isNull() || placement.target.isEmpty()) {
        delete old;
        drawsExact_ = false;
        return nullptr;
    }
    auto* node = static_cast<TileImageNode*>(old);
    if (!node) {
        node = new TileImageNode;
        node->image = window->createImageNode();
        node->appendChildNode(node->image);
    }
    // Textures the image node may still show go once it shows another: the software
    // renderer reads the texture of any image node that changes, and has none to read
    // while it is unset.
    std::unique_ptr<QSGTexture> retiredScaled;
    std::unique_ptr<QSGTexture> retiredExact;
    if (node->generation != imageGeneration_) {
        retiredScaled = std::move(node->scaled);
        retiredExact = std::move(node->exact);
        node->exactPixels = QSize();
        node->generation = imageGeneration_;
    }
    const QQuickWindow::CreateTextureOptions options = mipmap_ ? QQuickWindow::TextureHasMipmaps : QQuickWindow::CreateTextureOptions();
    const QSizeF pixels = placement.target.size() * ratio;
    // A size back at rest draws the copy made for it before at once; a new copy waits
    // for the size to settle (each step of a magnification would make one).
    const bool keptFits = node->exact && node->exactPixels == placement.exactPixels && node->exactSource == placement.source;
    const bool exact = settled_ || (keptFits && nearlyWhole(pixels.width()) && nearlyWhole(pixels.height()));
    const bool loadedAtSize = placement.exactPixels == image_.size() && placement.source == QRectF(QPointF(0, 0), image_.size());
    QSGTexture* texture = nullptr;
    QRectF target = exact ? placement.exactTarget : placement.target;
    QRectF source;
    if (exact && !loadedAtSize) {
        if (!keptFits) {
            const QImage copy = image_.copy(placement.source.toAlignedRect())
                                    .scaled(placement.exactPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            retiredExact = std::move(node->exact);
            node->exact.reset(window->createTextureFromImage(copy));
            node->exactPixels = placement.exactPixels;
            node->exactSource = placement.source;
        }
        texture = node->exact.get();
        source = QRectF(QPointF(0, 0), node->exact->textureSize());
    } else {
        if (!node->scaled)
            node->scaled.reset(window->createTextureFromImage(image_, options));
        texture = node->scaled.get();
        source = exact ? QRectF(QPointF(0, 0), image_.size()) : placement.source;
    }
    node->image->setTexture(texture);
    node->image->setSourceRect(source);
    node->image->setRect(target);
    // The picture as loaded is drawn only while the size changes; at rest the copy holds
    // what is drawn, and the other goes (a magnification makes it again).
    if (exact && !loadedAtSize)
        retiredScaled = std::move(node->scaled);
    const bool scales = !exact;
    node->image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->image->setMipmapFiltering(scales && mipmap_ ? QSGTexture::Linear : QSGTexture::None);
    drawsExact_ = exact;
    return node;
}

} // namespace palvo
