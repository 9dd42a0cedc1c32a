/*
 * Checks where a tile's picture is placed in its item and how TileImageItem loads and draws it.
 * The placement test is pure arithmetic. The item tests write a picture and a small QML file to
 * the temporary folder, load them in a window, and compare status, image size and grabbed pixels.
 * The last one follows the switch between the loaded picture, resampled while the size changes,
 * and a copy made for the exact pixels at rest.
 */
#include "tiles/TileImageItem.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileImages.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using Fill = TileImagePlacement::Fill;

TEST(TileImagePlacement, PlacesThePictureAsAnImageFillsItsItem)
{
    struct Case {
        const char* name;
        QSize image;
        QSizeF item;
        Fill fill;
        qreal ratio;
        QRectF target;
        QRectF source;
        QSize exactPixels;
        QRectF exactTarget;
    };
    // Fitting 64 × 32 into 40 × 40 scales by 40 / 64, which makes the picture 20 tall with 10
    // above it. Cropping keeps a 32-point square from the middle, starting at (64 - 32) / 2 = 16.
    // Exact pixels are the target times the ratio, rounded: 38.4 gives 38, set in by 0.2. At ratio
    // 2, 76.8 gives 77, which is 38.5 points and so starts at (38.4 - 38.5) / 2 = -0.05, slightly
    // outside the item.
    const Case cases[] = {
        { "stretched over the item", { 64, 32 }, { 40, 40 }, Fill::stretch, 1, { 0, 0, 40, 40 }, { 0, 0, 64, 32 }, { 40, 40 }, { 0, 0, 40, 40 } },
        { "fitted: centred across", { 64, 32 }, { 40, 40 }, Fill::fit, 1, { 0, 10, 40, 20 }, { 0, 0, 64, 32 }, { 40, 20 }, { 0, 10, 40, 20 } },
        { "fitted at a fraction: the nearest whole pixels, centred where it lay", { 64, 64 }, { 38.4, 38.4 }, Fill::fit, 1,
            { 0, 0, 38.4, 38.4 }, { 0, 0, 64, 64 }, { 38, 38 }, { 0.2, 0.2, 38, 38 } },
        { "cropped: the picture's centre", { 64, 32 }, { 40, 40 }, Fill::crop, 1, { 0, 0, 40, 40 }, { 16, 0, 32, 32 }, { 40, 40 }, { 0, 0, 40, 40 } },
        { "twice as many pixels as points", { 128, 128 }, { 38.4, 38.4 }, Fill::fit, 2,
            { 0, 0, 38.4, 38.4 }, { 0, 0, 128, 128 }, { 77, 77 }, { -0.05, -0.05, 38.5, 38.5 } },
    };
    for (const Case& c : cases) {
        const TileImagePlacement placement = TileImagePlacement::place(c.image, c.item, c.fill, c.ratio);
        EXPECT_EQ(placement.target, c.target) << c.name;
        EXPECT_EQ(placement.source, c.source) << c.name;
        EXPECT_EQ(placement.exactPixels, c.exactPixels) << c.name;
        EXPECT_NEAR(placement.exactTarget.x(), c.exactTarget.x(), 1e-9) << c.name;
        EXPECT_NEAR(placement.exactTarget.y(), c.exactTarget.y(), 1e-9) << c.name;
        EXPECT_NEAR(placement.exactTarget.width(), c.exactTarget.width(), 1e-9) << c.name;
        EXPECT_NEAR(placement.exactTarget.height(), c.exactTarget.height(), 1e-9) << c.name;
    }
    EXPECT_TRUE(TileImagePlacement::place({}, { 40, 40 }, Fill::fit, 1).target.isEmpty()) << "no picture, nothing drawn";
    EXPECT_TRUE(TileImagePlacement::place({ 64, 64 }, { 0, 40 }, Fill::fit, 1).target.isEmpty()) << "no room, nothing drawn";
}

// A picture with detail down to single pixels, so that resampling shows.
QString writeChecker(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, ((x / 3 + y / 2) % 2) ? qRgba(250, 40, 20, 255) : qRgba(20, 60, 240, 255));
    const QString path = test::temporaryFolder() + "/checker.png";
    EXPECT_TRUE(image.save(path));
    return path;
}

class TileImageItemView : public ::testing::Test {
protected:
    // Owns the window and the items in it: the pointer that load() returns is valid until the next
    // load() or the end of the test.
    std::unique_ptr<QQuickView> view;

    void SetUp() override { SimDesktopBuilder().install(); }

    TileImageItem* load(const QString& properties)
    {
        const QString path = test::temporaryFolder() + "/TileImageHarness.qml";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"(
import QtQuick
import Palvo.Tiles
Rectangle {
    width: 100; height: 100
    color: "black"
    TileImage { objectName: "picture"; %1 }
})")
                .arg(properties)
                .toUtf8());
        // Closed before the view reads it, so that the buffered text has reached the disk.
        file.close();
        view = std::make_unique<QQuickView>();
        view->setSource(QUrl::fromLocalFile(path));
        for (const QQmlError& error : view->errors())
            ADD_FAILURE() << error.toString().toStdString();
        view->show();
        return view->rootObject()->findChild<TileImageItem*>("picture");
    }
};

TEST_F(TileImageItemView, LoadsFromTheTileImagesNoLargerThanItsSourceSize)
{
    const QUrl url = TileImageRequest { TileImageRequest::Source::file, writeChecker(96) }.url();
    TileImageItem* picture = load(QStringLiteral("source: \"%1\"; sourceSize: Qt.size(64, 64); width: 40; height: 40").arg(url.toString()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status(), TileImageItem::Ready);
    EXPECT_EQ(picture->image().size(), QSize(64, 64));

    // The larger size takes effect before the setter returns, since the image is read next with no
    // events processed in between.
    picture->setSourceSize(QSize(256, 256));
    EXPECT_EQ(picture->image().size(), QSize(96, 96)) << "never larger than the picture";

    const QUrl missing = TileImageRequest { TileImageRequest::Source::file, test::temporaryFolder() + "/none.png" }.url();
    picture->setSource(missing);
    EXPECT_EQ(picture->status(), TileImageItem::Error);
    EXPECT_TRUE(picture->image().isNull());
    picture->setSource(QUrl());
    EXPECT_EQ(picture->status(), TileImageItem::Null);
    // The picture exists and was loaded above; it is refused here because a plain file URL is no
    // tile image request.
    picture->setSource(QUrl::fromLocalFile(test::temporaryFolder() + "/checker.png"));
    EXPECT_EQ(picture->status(), TileImageItem::Error) << "only the tile images";
}

// While its size changes the picture is resampled from the one loaded; once the size
// stays, the window shows the picture made at exactly the pixels it covers.
TEST_F(TileImageItemView, AtRestItDrawsACopyMadeAtExactlyItsSize)
{
    const QUrl url = TileImageRequest { TileImageRequest::Source::file, writeChecker(64) }.url();
    TileImageItem* picture = load(QStringLiteral("source: \"%1\"; sourceSize: Qt.size(64, 64); fillMode: TileImage.PreserveAspectFit; width: 37.4; height: 37.4")
            .arg(url.toString()));
    ASSERT_TRUE(picture);
    // The copy the window should show: the loaded picture at 37 pixels, at the item's origin
    // (0.2 in, which the painter rounds).
    const QImage exact = picture->image().scaled(37, 37, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Grabbing renders a frame, which is what brings drawsExactCopy() up to date, so some calls
    // below ignore the result. The conversion puts both sides of a comparison into the same pixel
    // format.
    auto shown = [&] {
        const QImage window = view->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return window.copy(0, 0, 37, 37);
    };

    // The copy is made some time after the size comes to rest, so events are processed until it is
    // the one drawn.
    ASSERT_TRUE(test::processUntil([&] { return picture->drawsExactCopy(); }));
    EXPECT_EQ(shown(), exact.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // A size on its way elsewhere is drawn from the loaded picture, resampled; back at
    // the size it rested at, the copy shows again at once.
    picture->setSize(QSizeF(45.3, 45.3));
    shown();
    EXPECT_FALSE(picture->drawsExactCopy());
    // Both 37 and the earlier 37.4 come to 37 whole pixels, so the copy made before still fits and
    // no new wait is needed.
    picture->setSize(QSizeF(37, 37));
    EXPECT_EQ(shown(), exact.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(picture->drawsExactCopy());

    // A new size that stays gets its own copy.
    picture->setSize(QSizeF(45.3, 45.3));
    shown();
    EXPECT_FALSE(picture->drawsExactCopy());
    ASSERT_TRUE(test::processUntil([&] { return picture->drawsExactCopy(); }));
    const QImage window = view->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 45.3 comes to 45 pixels, and the 0.15 left on each side rounds away, so the copy starts in
    // the window's corner.
    EXPECT_EQ(window.copy(0, 0, 45, 45), picture->image().scaled(45, 45, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                              .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace
