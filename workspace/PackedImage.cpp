#include "workspace/PackedImage.h"

#include <cstring>

namespace palvo {

namespace {

// The fastest level: a window's flat areas pack nearly as well as at the best one, and
// packing runs at every capture.
constexpr int packingLevel = 1;

qsizetype rowBytes(const QSize& size, QImage::Format format)
{
    return (static_cast<qsizetype>(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
}

} // namespace

PackedImage::PackedImage(const QImage& image)
{
    if (image.isNull())
        return;
    size_ = image.size();
    format_ = image.format();
    colorTable_ = image.colorTable();
    devicePixelRatio_ = image.devicePixelRatio();
    // Only the pixels are packed, row after row: the bytes that pad a row were never
    // written, and would make two packings of one picture differ.
    const qsizetype row = rowBytes(size_, format_);
    QByteArray rows(row * size_.height(), Qt::Uninitialized);
    for (int y = 0; y < size_.height(); ++y)
        std::memcpy(rows.data() + y * row, image.constScanLine(y), static_cast<size_t>(row));
    pixels_ = qCompress(rows, packingLevel);
    // qCompress leaves room for a picture that does not pack; the packed bytes are kept
    // alone, not the room around them.
    pixels_.squeeze();
}

QImage PackedImage::image() const
{
    if (isNull())
        return {};
    const QByteArray rows = qUncompress(pixels_);
    const qsizetype row = rowBytes(size_, format_);
    if (rows.size() != row * size_.height())
        return {};
    QImage image(size_, format_);
    for (int y = 0; y < size_.height(); ++y)
        std::memcpy(image.scanLine(y), rows.constData() + y * row, static_cast<size_t>(row));
    image.setColorTable(colorTable_);
    image.setDevicePixelRatio(devicePixelRatio_);
    return image;
}

} // namespace palvo
