#include "workspace/PackedImage.h"

namespace palvo {

namespace {

// The fastest level: a window's flat areas pack nearly as well as at the best one, and
// packing runs at every capture.
constexpr int packingLevel = 1;

void releasePixels(void* pixels) { delete static_cast<QByteArray*>(pixels); }

} // namespace

PackedImage::PackedImage(const QImage& image)
{
    if (image.isNull())
        return;
    size_ = image.size();
    format_ = image.format();
    bytesPerLine_ = image.bytesPerLine();
    colorTable_ = image.colorTable();
    devicePixelRatio_ = image.devicePixelRatio();
    pixels_ = qCompress(image.constBits(), image.sizeInBytes(), packingLevel);
}

QImage PackedImage::image() const
{
    if (isNull())
        return {};
    auto* pixels = new QByteArray(qUncompress(pixels_));
    if (pixels->size() != bytesPerLine_ * size_.height()) {
        delete pixels;
        return {};
    }
    // The picture draws from the unpacked bytes themselves; they go with its last copy.
    QImage image(reinterpret_cast<uchar*>(pixels->data()), size_.width(), size_.height(), bytesPerLine_, format_,
        releasePixels, pixels);
    image.setColorTable(colorTable_);
    image.setDevicePixelRatio(devicePixelRatio_);
    return image;
}

} // namespace palvo
