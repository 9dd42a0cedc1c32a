#include "platform/Platform.h"
#include "platform/WindowBackgroundBlur.h"
#include "platform/sim/SimOperatingSystem.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "themes/PalvoGlass.h"
#include "themes/PalvoGlassItem.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPainter>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace palvo {
namespace {

// A later call replaces the earlier system, so one test can go from 15 to 26 and back.
void runningSystem(int major, int minor = 0, int patch = 0)
{
    Platform::install<OperatingSystem>(std::make_shared<SimOperatingSystem>(OperatingSystemVersion { major, minor, patch }));
}

// Keeps the last radius asked for each window. A window without an entry was never asked for,
// which is how the tests tell that no blur was requested.
class RecordingBlur final : public WindowBackgroundBlur {
public:
    void setBackgroundBlurRadius(QWindow& window, int radius) override { radii[&window] = radius; }
    void setBackgroundBlurRegion(QWindow&, const QRect&) override { }
    std::map<QWindow*, int> radii;
};

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(PalvoGlass, TheSystemsGlassFromVersion26)
{
    struct Case {
        OperatingSystemVersion version;
        bool platform;
    };
    // 25.9.9 lies just under the boundary: high minor and patch numbers do not make up for the
    // major one.
    const Case cases[] = {
        { { 15, 0, 0 }, false },
        { { 25, 9, 9 }, false },
        { { 26, 0, 0 }, true },
        { { 26, 1, 0 }, true },
        { { 27, 0, 0 }, true },
    };
    for (const auto& c : cases) {
        runningSystem(c.version.major, c.version.minor, c.version.patch);
        EXPECT_EQ(platformGlassAvailable(), c.platform) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(currentGlassMaterial(), c.platform ? PalvoGlassMaterial::platform : PalvoGlassMaterial::fallback);
    }
    // Without an installed system the default simulated version applies: no system glass.
    Platform::resetForTesting();
    EXPECT_FALSE(platformGlassAvailable());
}

TEST(PalvoGlass, TheFallbackTintsTheShapeWithThePrimaryColour)
{
    struct Case {
        PalvoGlassStyle style;
        int alpha;
    };
    // Out of 255, 46 is an opacity of about 18 percent and 10 about 4 percent. The check allows 1
    // either way for rounding.
    const Case cases[] = { { PalvoGlassStyle::regular, 46 }, { PalvoGlassStyle::clear, 10 } };
    for (const auto& c : cases) {
        QImage image = transparentImage(40, 40);
        QPainter painter(&image);
        // The shape spans 10 to 30 both ways. Pixel (10, 10) is inside that square but outside the
        // corner of radius 4: even its nearest point, (11, 11), is about 4.24 from the arc's
        // centre at (14, 14).
        paintGlassMaterial(painter, { QRectF(10, 10, 20, 20), 4, 4, 4, 4 }, c.style, PalvoGlassMaterial::fallback, Qt::black);
        // Ended before the pixels are read, so that the drawing is complete.
        painter.end();
        EXPECT_NEAR(qAlpha(image.pixel(20, 20)), c.alpha, 1) << int(c.style);
        EXPECT_EQ(qRed(image.pixel(20, 20)), 0);
        EXPECT_EQ(qAlpha(image.pixel(5, 20)), 0) << "nothing outside the shape";
        EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0) << "the corner is rounded off";
    }
}

// The rim never leaves its shape, whatever its width and corners.
TEST(PalvoGlass, TheRimLiesInsideTheShape)
{
    struct Case {
        GlassShape shape;
        qreal width;
    };
    // An even rounding, square corners under a wide rim, a full circle (radius 16 in a 32 square),
    // and uneven corners of which one, 40, is larger than the shape's height of 32.
    const Case cases[] = {
        { { QRectF(8, 8, 64, 32), 10, 10, 10, 10 }, 1 },
        { { QRectF(8, 8, 64, 32), 0, 0, 0, 0 }, 3 },
        { { QRectF(8, 8, 32, 32), 16, 16, 16, 16 }, 2 },
        { { QRectF(8, 8, 64, 32), 40, 0, 12, 3 }, 1.5 },
    };
    for (const auto& c : cases) {
        QImage image = transparentImage(80, 48);
        QPainter painter(&image);
        paintGlassRim(painter, c.shape, c.width);
        painter.end();
        QImage inside = transparentImage(80, 48);
        QPainter mask(&inside);
        mask.setRenderHint(QPainter::Antialiasing);
        // The same shape filled with antialiasing: a pixel that the edge covers only in part still
        // counts as inside. A hard-edged mask could report the rim's own soft edge as lying
        // outside.
        mask.fillPath(c.shape.path(), Qt::black);
        mask.end();
        // Counts the rim's pixels, since a rim that drew nothing would pass the check inside the
        // loop.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                ++drawn;
                EXPECT_GT(qAlpha(inside.pixel(x, y)), 0) << "rim outside the shape at " << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 0);
    }
    // The rim is white, brightest at the top-leading corner and faintest in the middle.
    QImage image = transparentImage(100, 100);
    QPainter painter(&image);
    paintGlassRim(painter, { QRectF(0, 0, 100, 100), 0, 0, 0, 0 }, 2);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(1, 1)), qAlpha(image.pixel(99, 1)) + 40);
    // The image is premultiplied and pixel() returns the stored values, so white at any opacity
    // has a red equal to its alpha.
    EXPECT_EQ(qRed(image.pixel(1, 1)), qAlpha(image.pixel(1, 1)));
}

class PalvoGlassItemTest : public ::testing::Test {
protected:
    // Only the blur is installed here. Each test picks its own system version, and does so before
    // it creates an item.
    void SetUp() override
    {
        blur = std::make_shared<RecordingBlur>();
        Platform::install<WindowBackgroundBlur>(blur);
    }
    // The item drawn into a picture.
    static QImage render(PalvoGlassItem& item)
    {
        QImage image = transparentImage(int(item.width()), int(item.height()));
        QPainter painter(&image);
        item.paint(&painter);
        return image;
    }
    std::shared_ptr<RecordingBlur> blur;
};

TEST_F(PalvoGlassItemTest, TheRimFollowsTheGlassSettingAndTheMaterialStays)
{
    runningSystem(15);
    QQuickWindow window;
    PalvoGlassItem item(window.contentItem());
    item.setSize(QSizeF(60, 40));
    item.setRadius(10);
    // The loop runs before each look at the item, so that anything posted by its creation or by
    // the changed setting has been done.
    test::runUntilIdle();
    const QImage on = render(item);
    EXPECT_TRUE(item.showsRim());

    PalvoPreferences::shared().disablesGlassLook.set(true);
    test::runUntilIdle();
    EXPECT_FALSE(item.showsRim());
    const QImage off = render(item);
    // The material still shows in the middle; the rim's pixels along the top edge are gone.
    EXPECT_GT(qAlpha(off.pixel(30, 20)), 0);
    // The middle is 20 pixels from the nearest edge, clear of the rim, so an equal alpha shows
    // that switching the rim off left the material alone. Pixel (15, 0) lies on the top edge past
    // the corner of radius 10, where the rim was drawn.
    EXPECT_EQ(qAlpha(off.pixel(30, 20)), qAlpha(on.pixel(30, 20)));
    EXPECT_LT(qAlpha(off.pixel(15, 0)), qAlpha(on.pixel(15, 0)));

    PalvoPreferences::shared().disablesGlassLook.set(false);
    test::runUntilIdle();
    EXPECT_TRUE(item.showsRim());
}

TEST_F(PalvoGlassItemTest, TheFallbackBlursTheHostWindowAndTheSystemsGlassDoesNot)
{
    runningSystem(15);
    QQuickWindow older;
    PalvoGlassItem fallback(older.contentItem());
    // Being created inside the window is enough to ask for the blur: the item has no size yet and
    // the window is not shown.
    EXPECT_EQ(blur->radii[&older], 30);
    EXPECT_FALSE(fallback.usesPlatformGlass());

    runningSystem(26);
    QQuickWindow newer;
    PalvoGlassItem platform(newer.contentItem());
    EXPECT_TRUE(platform.usesPlatformGlass());
    // Looked up with contains, because the subscript would itself add an entry for the window.
    EXPECT_FALSE(blur->radii.contains(&newer));

    // A surface without material asks for no blur either.
    runningSystem(15);
    QQuickWindow bare;
    // Created without a parent, so it is in no window until its material is off. Given the parent
    // first, it would ask for the blur at once, as the first item did.
    PalvoGlassItem rimOnly;
    rimOnly.setShowsMaterial(false);
    rimOnly.setParentItem(bare.contentItem());
    EXPECT_FALSE(blur->radii.contains(&bare));
}

// Overlays declare their glass in QML.
TEST_F(PalvoGlassItemTest, ViewsDeclareTheGlassInQml)
{
    runningSystem(15);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Palvo.Themes
PalvoGlassItem { width: 80; height: 30; clearStyle: true; radiusTopLeft: 15; rimWidth: 2 })",
        QUrl());
    // create() hands the object to the caller. Declared after the engine, it is destroyed before
    // it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto* item = qobject_cast<PalvoGlassItem*>(object.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->style(), PalvoGlassStyle::clear);
    EXPECT_EQ(item->shape().topLeft, 15);
    EXPECT_EQ(item->rimWidth(), 2);
}

} // namespace
} // namespace palvo
