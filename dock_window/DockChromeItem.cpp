#include "dock_window/DockChromeItem.h"

#include "dock_window/ChromeGeometry.h"
#include "foundation/HeapTrim.h"
#include "platform/PictureFiles.h"
#include "themes/PalvoGlass.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace palvo {

namespace {

// A picture is painted this share longer than the chrome, so that it covers the lengths
// around it.
constexpr qreal kChromeLengthMargin = 0.03;
// How long the length stays put before the picture is painted at the exact size.
constexpr int kChromeSettleMilliseconds = 200;
// Pictures kept besides the one shown while the length changes: a magnified dock swept
// back and forth goes through the same lengths again and again, resting a moment at each
// end. They go once the length has not changed for a while.
constexpr size_t kKeptChromePictures = 3;
constexpr int kKeptChromePicturesMilliseconds = 1500;

// The chrome's picture and the slices that show it; the texture lives as long as the node.
class ChromeNode : public QSGNode {
public:
    struct Picture {
        std::unique_ptr<QSGTexture> texture;
        QSizeF size;
    };
    std::unique_ptr<QSGTexture> texture;
    qreal ratio = 0;
    // Pictures painted earlier for other lengths of the same look, the latest last.
    std::vector<Picture> kept;

    ~ChromeNode() override
    {
        // The slices go before the texture they show.
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    // Three slices at most, all made with the node: the scene keeps them where they are
    // (a slice added to a node already in the scene lost the item's position in the
    // software renderer); those not needed show nothing.
    void show(QQuickWindow& window, const std::vector<ChromeSlice>& slices)
    {
        if (!firstChild()) {
            for (int i = 0; i < 3; ++i) {
                // A slice holds its texture before it joins the scene.
                QSGImageNode* piece = window.createImageNode();
                piece->setOwnsTexture(false);
                piece->setFiltering(QSGTexture::Linear);
                piece->setFlag(QSGNode::OwnedByParent);
                piece->setTexture(texture.get());
                appendChildNode(piece);
            }
        }
        QSGNode* child = firstChild();
        for (size_t i = 0; child; ++i, child = child->nextSibling())
            set(*static_cast<QSGImageNode*>(child), i < slices.size() ? slices[i] : ChromeSlice {});
    }

private:
    void set(QSGImageNode& piece, const ChromeSlice& slice)
    {
        if (piece.texture() != texture.get())
            piece.setTexture(texture.get());
        if (piece.rect() != slice.target)
            piece.setRect(slice.target);
        if (piece.sourceRect() != slice.source)
            piece.setSourceRect(slice.source);
    }
};

} // namespace

namespace {

struct ChromeAxis {
    bool horizontal;
    qreal length;
    qreal thickness;
};

ChromeAxis axisOf(const QSizeF& size)
{
    const bool horizontal = size.width() >= size.height();
    return { horizontal, horizontal ? size.width() : size.height(), horizontal ? size.height() : size.width() };
}

} // namespace

QSizeF chromePictureSize(const QSizeF& size, qreal capLength)
{
    const ChromeAxis axis = axisOf(size);
    if (axis.length <= 2 * capLength)
        return size;
    const qreal longer = axis.length + std::ceil(axis.length * kChromeLengthMargin);
    return axis.horizontal ? QSizeF(longer, size.height()) : QSizeF(size.width(), longer);
}

bool chromePictureFits(const QSizeF& pictureSize, const QSizeF& size, qreal capLength)
{
    if (pictureSize == size)
        return true;
    const ChromeAxis axis = axisOf(size);
    const ChromeAxis picture = axisOf(pictureSize);
    if (axis.horizontal != picture.horizontal || axis.thickness != picture.thickness || axis.length <= 2 * capLength)
        return false;
    // Up to twice the margin shorter: the chrome shrinks as much as it grew before.
    return axis.length <= picture.length && picture.length <= axis.length + 2 * std::ceil(axis.length * kChromeLengthMargin) + 1;
}

std::vector<ChromeSlice> chromeSlices(const QSizeF& pictureSize, const QSizeF& size, qreal capLength, qreal ratio)
{
    const ChromeAxis axis = axisOf(size);
    const ChromeAxis picture = axisOf(pictureSize);
    if (pictureSize == size || axis.length <= 2 * capLength || picture.length < axis.length)
        return { { QRectF(0, 0, pictureSize.width() * ratio, pictureSize.height() * ratio), QRectF(QPointF(0, 0), size) } };

    // Along the long axis: the start cap, the middle's centre, the end cap; nothing scales.
    auto along = [&axis](qreal from, qreal span, qreal thickness) {
        return axis.horizontal ? QRectF(from, 0, span, thickness) : QRectF(0, from, thickness, span);
    };
    const qreal middle = axis.length - 2 * capLength;
    const qreal skipped = (picture.length - axis.length) / 2;
    return {
        { along(0, capLength * ratio, picture.thickness * ratio), along(0, capLength, axis.thickness) },
        { along((capLength + skipped) * ratio, middle * ratio, picture.thickness * ratio), along(capLength, middle, axis.thickness) },
        { along((picture.length - capLength) * ratio, capLength * ratio, picture.thickness * ratio),
            along(axis.length - capLength, capLength, axis.thickness) },
    };
}

DockChromeItem::DockChromeItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    settle_.setSingleShot(true);
    settle_.setInterval(kChromeSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (pictureSize_ != size()) {
            settled_ = true;
            update();
        }
    });
    forget_.setSingleShot(true);
    forget_.setInterval(kKeptChromePicturesMilliseconds);
    connect(&forget_, &QTimer::timeout, this, [this] {
        if (!keepsPictures_)
            return;
        forgetKept_ = true;
        update();
    });
}

DockChromeItem::~DockChromeItem() = default;

void DockChromeItem::setBackgroundImage(const QUrl& value)
{
    if (backgroundImage_ == value)
        return;
    backgroundImage_ = value;
    image_ = QImage();
    // A theme or a setting names the file: only a regular file of a picture's size is read.
    if (const std::unique_ptr<PictureFile> picture = value.isLocalFile() ? PictureFile::open(value.toLocalFile()) : nullptr)
        image_ = picture->read();
    lookChanged();
}

void DockChromeItem::lookChanged()
{
    lookChanged_ = true;
    emit appearanceChanged();
    update();
}

qreal DockChromeItem::capLength() const
{
    // The largest corner (as the outline clamps it), the outline, a sprite's end caps.
    const qreal most = std::max<qreal>(0, std::min(width(), height()) / 2);
    const qreal corner = std::min(most, std::max({ radiusTopLeft_, radiusTopRight_, radiusBottomRight_, radiusBottomLeft_, qreal(0) }));
    qreal cap = std::max(corner, borderWidth_);
    if (spriteImage_ && !image_.isNull())
        cap = std::max(cap, spriteCapWidth_);
    return std::ceil(cap) + 1;
}

void DockChromeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    update();
    settle_.start();
    forget_.start();
}

QSGNode* DockChromeItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const QSizeF size = this->size();
    QQuickWindow* window = this->window();
    if (size.isEmpty() || !window) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<ChromeNode*>(old);
    if (!node)
        node = new ChromeNode;
    const qreal ratio = window->effectiveDevicePixelRatio();
    const qreal cap = capLength();
    std::unique_ptr<QSGTexture> previous;
    // A picture that covers the chrome (scaled to its size) shifts with every length: only
    // a chrome whose middle is the same all along (a tint, the glass, a sprite's stretched
    // middle) reuses a longer picture.
    const bool reusable = image_.isNull() || spriteImage_;
    auto fits = [&] { return reusable ? chromePictureFits(pictureSize_, size, cap) : pictureSize_ == size; };
    const bool renewed = lookChanged_ || !node->texture || node->ratio != ratio;
    // Another look: the pictures kept show the old one. A length that stood still for a
    // while: they show no length to come.
    const bool forget = std::exchange(forgetKept_, false);
    if ((renewed || forget) && !node->kept.empty()) {
        node->kept.clear();
        if (forget)
            HeapTrimmer::shared().trimSoon();
    }
    if (!renewed && reusable && (settled_ || !fits())) {
        // A picture painted for lengths around this one before; for a length that settled,
        // one painted at exactly its size.
        const auto found = std::find_if(node->kept.begin(), node->kept.end(), [&](const ChromeNode::Picture& picture) {
            return settled_ ? picture.size == size : chromePictureFits(picture.size, size, cap);
        });
        if (found != node->kept.end()) {
            std::swap(found->texture, node->texture);
            std::swap(found->size, pictureSize_);
            // The latest last: the one shown before is the likeliest to come back.
            std::rotate(found, found + 1, node->kept.end());
            settled_ = false;
        }
    }
    if (renewed || settled_ || !fits()) {
        // The first picture and one at rest (the length settled) at exactly the chrome's size;
        // one while the length changes a little longer, to cover the next lengths.
        const bool changing = reusable && node->texture && settle_.isActive();
        const bool keeps = reusable && !renewed && node->texture;
        const QSizeF paintedSize = changing ? chromePictureSize(size, cap) : size;
        QImage picture(QSize(std::ceil(paintedSize.width() * ratio), std::ceil(paintedSize.height() * ratio)),
            QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.scale(ratio, ratio);
            paintAt(&painter, paintedSize);
        }
        // The slices let go of the previous picture before it goes; while the length
        // changes it is kept for the lengths it covers.
        if (keeps) {
            node->kept.push_back({ std::move(node->texture), pictureSize_ });
            if (node->kept.size() > kKeptChromePictures) {
                previous = std::move(node->kept.front().texture);
                node->kept.erase(node->kept.begin());
            }
        } else {
            previous = std::move(node->texture);
        }
        node->texture.reset(window->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
        node->ratio = ratio;
        pictureSize_ = paintedSize;
        lookChanged_ = false;
        settled_ = false;
        ++picturesPainted_;
    }
    keepsPictures_ = !node->kept.empty();
    node->show(*window, chromeSlices(pictureSize_, size, cap, ratio));
    return node;
}

void DockChromeItem::releaseResources()
{
    lookChanged_ = true;
}

void DockChromeItem::paint(QPainter* painter) const
{
    paintAt(painter, size());
}

void DockChromeItem::paintAt(QPainter* painter, const QSizeF& size) const
{
    const QRectF bounds(QPointF(0, 0), size);
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const GlassShape outline { bounds, radiusTopLeft_, radiusTopRight_, radiusBottomRight_, radiusBottomLeft_ };
    const QPainterPath shape = outline.path();

    if (glassLayer_)
        paintGlassMaterial(*painter, outline, PalvoGlassStyle::regular, PalvoGlassMaterial::platform, Qt::white);
    if (!image_.isNull()) {
        painter->save();
        painter->setClipPath(shape);
        paintImage(painter, bounds);
        painter->restore();
    } else if (tintColor_.alpha() > 0) {
        // The tint fills the outline itself: a clip by an antialiased path would build a
        // mask of the whole chrome at every size of a magnified dock.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(tintColor_);
        painter->drawPath(shape);
        painter->restore();
    }

    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::none) || !(borderWidth_ > 0))
        return;
    if (borderKind_ == static_cast<int>(ChromeBorder::Kind::glassGradient)) {
        paintGlassRim(*painter, outline, borderWidth_);
        return;
    }
    // Stroked inside the outline: the shape inset by half the line width.
    QPen pen(borderColor_, borderWidth_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline.inset(borderWidth_ / 2).path());
}

void DockChromeItem::paintImage(QPainter* painter, const QRectF& bounds) const
{
    // The image's frame: the sides swapped for a turned (side) dock, centred.
    const bool turned = std::abs(std::fmod(imageRotation_, 180.0)) > 1;
    const QSizeF frame = turned ? QSizeF(bounds.height(), bounds.width()) : bounds.size();
    painter->translate(bounds.center());
    painter->rotate(imageRotation_);
    const QRectF target(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QSizeF source = image_.deviceIndependentSize();
    if (!spriteImage_) {
        // Fill: keep the aspect ratio and cover the frame; the clip cuts the rest.
        const QSizeF covered = source.scaled(frame, Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(-covered.width() / 2, -covered.height() / 2, covered.width(), covered.height()), image_);
        return;
    }
    // Three slices: the end caps keep their width, the middle stretches along the dock.
    const qreal ratio = image_.devicePixelRatio();
    const qreal cap = std::min(spriteCapWidth_, source.width() / 2);
    const qreal capPixels = cap * ratio;
    const qreal w = image_.width();
    const qreal h = image_.height();
    const qreal targetCap = std::min(cap, target.width() / 2);
    painter->drawImage(QRectF(target.left(), target.top(), targetCap, target.height()), image_, QRectF(0, 0, capPixels, h));
    painter->drawImage(QRectF(target.left() + targetCap, target.top(), target.width() - 2 * targetCap, target.height()), image_,
        QRectF(capPixels, 0, w - 2 * capPixels, h));
    painter->drawImage(QRectF(target.right() - targetCap, target.top(), targetCap, target.height()), image_,
        QRectF(w - capPixels, 0, capPixels, h));
}

} // namespace palvo
