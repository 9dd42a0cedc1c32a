#pragma once

#include <QByteArray>
#include <QImage>

namespace palvo {

// A picture kept for a long time and drawn rarely (a window's preview): its pixels are
// held compressed, losslessly, and unpacked each time the picture is asked for. A
// window's picture is mostly flat colour and packs to a small fraction of its size.
class PackedImage {
public:
    PackedImage() = default;
    explicit PackedImage(const QImage& image);

    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // The bytes held, for measuring.
    qsizetype packedBytes() const { return pixels_.size(); }
    // The picture as it was given (same pixels and format); null when this is null or its
    // bytes no longer unpack.
    QImage image() const;

    bool operator==(const PackedImage& other) const
    {
        return size_ == other.size_ && format_ == other.format_ && colorTable_ == other.colorTable_
            && devicePixelRatio_ == other.devicePixelRatio_ && pixels_ == other.pixels_;
    }

private:
    QSize size_;
    QImage::Format format_ = QImage::Format_Invalid;
    QList<QRgb> colorTable_;
    qreal devicePixelRatio_ = 1;
    QByteArray pixels_;
};

} // namespace palvo
