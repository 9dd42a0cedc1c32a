/*
 * Checks how the screen behind a window is captured, blurred, kept and drawn under glass. The
 * fixture's fake capture paints red left of screen x = 200 and blue right of it, so a pixel's
 * colour tells which part of the screen it came from. Pictures go into the shared GlassBackdrops
 * under their window, and items parented to that window find them there. The items are painted by
 * hand into images, without a rendered scene, and the pixels are compared.
 */
#include "platform/Platform.h"
#include "platform/sim/SimOperatingSystem.h"
#include "tests/support/FakeScreenPictures.h"
#include "tests/support/TestWorld.h"
#include "themes/GlassBackdrop.h"
#include "themes/GlassBackdropItem.h"
#include "themes/PalvoGlassItem.h"

#include <QPainter>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace palvo {
namespace {

// The screen: red on its left half, blue on its right, split at x = 200.
QImage halves(const QRect& area)
{
    QImage picture(area.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    // The screen's x = 200 in the picture's own coordinates: an area that starts at x = 100 splits
    // at 100.
    const int split = 200 - area.x();
    painter.fillRect(QRect(0, 0, split, area.height()), Qt::red);
    painter.fillRect(QRect(split, 0, area.width() - split, area.height()), Qt::blue);
    return picture;
}

QImage render(QQuickPaintedItem& item)
{
    // The image has the item's size, so pixel coordinates are the item's own. It starts
    // transparent: alpha shows what the item drew.
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

class GlassBackdropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Version 15 keeps PalvoGlassItem on its fallback material, the one that draws on a
        // captured picture.
        Platform::install<OperatingSystem>(std::make_shared<SimOperatingSystem>(OperatingSystemVersion { 15, 0, 0 }));
        screen->paint = halves;
        Platform::install<ScreenAreaCapture>(screen);
        window.setGeometry(100, 50, 200, 100); // its left half over red, its right over blue
    }
    // The test holds the fake as well, so it outlives the installing of a null capture and can be
    // installed again.
    std::shared_ptr<test::FakeScreenCapture> screen = std::make_shared<test::FakeScreenCapture>();
    QQuickWindow window;
};

TEST_F(GlassBackdropTest, APictureIsTakenBlurredAndLivesUntilForgottenOrItsWindowGoes)
{
    GlassBackdrops& backdrops = GlassBackdrops::shared();
    ASSERT_TRUE(backdrops.capture(window, window.geometry(), 30));
    EXPECT_EQ(screen->asked, QList<QRect> { window.geometry() });
    const std::optional<GlassBackdropPicture> picture = backdrops.picture(&window);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->area, window.geometry());
    EXPECT_EQ(picture->image.size(), QSize(200, 100));
    // Blurred: the two colours meet in a soft band, not at one edge.
    const QColor atSplit(picture->image.pixel(100, 50));
    // At x = 100 the picture shows screen x = 200, the first blue column. Without a blur its red
    // would be 0.
    EXPECT_GT(atSplit.red(), 60);
    EXPECT_GT(atSplit.blue(), 60);
    EXPECT_EQ(QColor(picture->image.pixel(2, 50)), QColor(Qt::red)) << "far from the edge the colour is its own";
    // Half red (0.2126) and half blue (0.0722) average to about 0.142.
    EXPECT_NEAR(picture->luminance, (0.2126 + 0.0722) / 2, 0.02);

    backdrops.forget(window);
    EXPECT_FALSE(backdrops.picture(&window));

    // Where the screen cannot be pictured, an earlier picture goes with the failed one.
    backdrops.capture(window, window.geometry(), 30);
    Platform::install<ScreenAreaCapture>(nullptr);
    EXPECT_FALSE(backdrops.capture(window, window.geometry(), 30));
    EXPECT_FALSE(backdrops.picture(&window));

    // A window that goes takes its picture along (the address is only a key here).
    Platform::install<ScreenAreaCapture>(screen);
    // Declared outside the block so that the key can still be looked up once the window is
    // destroyed.
    const QWindow* gone = nullptr;
    {
        QQuickWindow passing;
        ASSERT_TRUE(backdrops.capture(passing, QRect(0, 0, 50, 50), 10));
        gone = &passing;
    }
    EXPECT_FALSE(backdrops.picture(gone));
}

TEST_F(GlassBackdropTest, AnItemDrawsThePartOfThePictureUnderItInItsRoundedShape)
{
    // In screen coordinates the left item spans x = 110 to 170, all red, and the right one 230 to
    // 290, all blue.
    GlassBackdropItem left(window.contentItem());
    left.setPosition(QPointF(10, 20));
    left.setSize(QSizeF(60, 60));
    left.setRadius(20);
    GlassBackdropItem right(window.contentItem());
    right.setPosition(QPointF(130, 20));
    right.setSize(QSizeF(60, 60));
    EXPECT_FALSE(left.hasPicture());
    EXPECT_EQ(qAlpha(render(left).pixel(30, 30)), 0) << "no picture: nothing drawn";

    // A blur of 4 stays well away from the sampled centres, at screen x = 140 and 260, so they
    // keep their pure colours.
    GlassBackdrops::shared().capture(window, window.geometry(), 4);
    EXPECT_TRUE(left.hasPicture());
    const QImage l = render(left);
    const QImage r = render(right);
    EXPECT_EQ(QColor(l.pixel(30, 30)), QColor(Qt::red));
    EXPECT_EQ(QColor(r.pixel(30, 30)), QColor(Qt::blue));
    // With a radius of 20 the corner's arc is centred at (20, 20); this pixel is about 26 from it.
    // The right item was given no radius.
    EXPECT_EQ(qAlpha(l.pixel(1, 1)), 0) << "outside the rounded corner";
    EXPECT_EQ(qAlpha(r.pixel(1, 1)), 255) << "a square corner";
}

TEST_F(GlassBackdropTest, TheFallbackGlassStandsOnThePictureUnderItsTint)
{
    PalvoGlassItem glass(window.contentItem());
    glass.setPosition(QPointF(10, 20));
    glass.setSize(QSizeF(60, 60));
    // Without a rim, what is drawn comes from the tint and the picture.
    glass.setRimWidth(0);
    const int bare = qAlpha(render(glass).pixel(30, 30));
    EXPECT_LT(bare, 80) << "the tint alone";

    GlassBackdrops::shared().capture(window, window.geometry(), 4);
    const QColor stood(render(glass).pixel(30, 30));
    EXPECT_EQ(stood.alpha(), 255);
    EXPECT_GT(stood.red(), 150) << "the red behind, under the tint";
    EXPECT_LT(stood.blue(), 60);
}

TEST(GlassBackdrops, TheWindowServerBlursOnlyWhereItSaysSo)
{
    // A test's world starts without platform implementations, so the first answer is that of an
    // empty Platform. The flag is then flipped on the installed fake, so an answer remembered from
    // the earlier call would fail the last check.
    EXPECT_FALSE(GlassBackdrops::windowServerBlurs()) << "no window server";
    auto blur = std::make_shared<test::FakeWindowBlur>();
    Platform::install<WindowBackgroundBlur>(blur);
    EXPECT_FALSE(GlassBackdrops::windowServerBlurs());
    blur->blurs = true;
    EXPECT_TRUE(GlassBackdrops::windowServerBlurs());
}

} // namespace
} // namespace palvo
