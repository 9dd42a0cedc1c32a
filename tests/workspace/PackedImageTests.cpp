/*
 * Packs pictures into PackedImage, unpacks them with image() and compares the result with the
 * source. The helpers build pictures of different character: flat areas that pack well, noise that
 * does not, and indexes into a colour table. Other tests cover the space saved, the independence
 * of copies and drawn pictures, the padding at the end of rows, and null input.
 */
#include "workspace/PackedImage.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// A window-like picture: a flat background, a title bar and some lines of text.
QImage windowPicture(QSize size, QImage::Format format)
{
    // Painted in one format and converted at the end, so the content is drawn the same way
    // whatever format is asked for.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), 24, QColor(60, 60, 70));
    // Lengths vary with y but repeat on each run: at width 460, y = 40 gives 1480 % 436 + 10 =
    // 182. Pictures up to 50 high get no lines; a taller one must not be 24 wide, or the remainder
    // divides by zero.
    for (int y = 40; y + 10 < size.height(); y += 18)
        painter.fillRect(12, y, (y * 37) % (size.width() - 24) + 10, 9, QColor(20, 20, 20));
    // Painting has to finish before the image is read for the conversion.
    painter.end();
    return image.convertToFormat(format);
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width() * 3; ++x)
            line[x] = static_cast<uchar>(random.bounded(256));
    }
    return image;
}

QImage indexed()
{
    // Seven one-byte pixels leave a padding byte in each row. In this format setPixel takes an
    // index, so the colour table is set first.
    QImage image(7, 5, QImage::Format_Indexed8);
    image.setColorTable({ qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) });
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>((x + y) % 3));
    return image;
}

struct RoundTrip {
    const char* what;
    QImage image;
};

TEST(PackedImage, GivesBackTheSamePixelsFormatAndSize)
{
    QImage scaled = windowPicture({ 40, 30 }, QImage::Format_ARGB32_Premultiplied);
    // The density changes only how the picture is drawn; its size stays 40 by 30 pixels.
    scaled.setDevicePixelRatio(2);
    const RoundTrip cases[] = {
        { "an opaque preview, three bytes a pixel", windowPicture({ 460, 300 }, QImage::Format_RGB888) },
        { "rows padded to four bytes", windowPicture({ 101, 37 }, QImage::Format_RGB888) },
        { "a translucent preview", windowPicture({ 320, 200 }, QImage::Format_ARGB32_Premultiplied) },
        { "pixels that do not pack", noise({ 64, 48 }) },
        { "a picture with a colour table", indexed() },
        { "a picture drawn at twice the density", scaled },
    };
    for (const auto& c : cases) {
        const PackedImage packed(c.image);
        EXPECT_EQ(packed.size(), c.image.size()) << c.what;
        const QImage back = packed.image();
        EXPECT_EQ(back.format(), c.image.format()) << c.what;
        // Checked separately because comparing two QImages leaves the density out.
        EXPECT_EQ(back.devicePixelRatio(), c.image.devicePixelRatio()) << c.what;
        EXPECT_EQ(back, c.image) << c.what;
        EXPECT_EQ(packed.image(), back) << c.what << ": unpacking again gives the same";
    }
}

TEST(PackedImage, AWindowsPictureIsHeldInAFractionOfItsBytes)
{
    const QImage picture = windowPicture({ 460, 300 }, QImage::Format_RGB888);
    const PackedImage packed(picture);
    // The rows are 460 * 3 = 1380 bytes, so the picture has 414000 and the packed form must stay
    // under 41400.
    EXPECT_LT(packed.packedBytes() * 10, picture.sizeInBytes());
    // A copy shares the bytes; a picture drawn from it owns its pixels and outlives it.
    QImage drawn;
    {
        const PackedImage copy = packed;
        EXPECT_EQ(copy, packed);
        // The packed copy is destroyed at the closing brace, so the comparison after it reads
        // pixels that cannot depend on it.
        drawn = copy.image();
    }
    EXPECT_EQ(drawn, picture);
}

TEST(PackedImage, OnlyThePixelsArePackedNotTheBytesThatPadARow)
{
    // Rows of five three-byte pixels are padded to sixteen bytes; what the padding holds
    // (nothing ever writes it) must not change what is kept.
    QImage a(5, 3, QImage::Format_RGB888);
    a.fill(QColor(10, 120, 200));
    QImage b = a.copy();
    // Index 15 is the sixteenth byte of a row, just past the five pixels; the writes below need it
    // to exist.
    ASSERT_GT(b.bytesPerLine(), 15);
    for (int y = 0; y < b.height(); ++y)
        b.scanLine(y)[15] = static_cast<uchar>(0xA5 + y);
    EXPECT_EQ(PackedImage(a), PackedImage(b));
    EXPECT_EQ(PackedImage(b).image(), a);
}

TEST(PackedImage, NothingToPackGivesANullPicture)
{
    EXPECT_TRUE(PackedImage().isNull());
    EXPECT_TRUE(PackedImage().image().isNull());
    EXPECT_TRUE(PackedImage(QImage()).isNull());
    EXPECT_TRUE(PackedImage(QImage()).image().isNull());
}

} // namespace
