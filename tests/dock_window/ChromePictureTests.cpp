#include "dock_window/ChromeGeometry.h"
#include "dock_window/DockChromeItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace palvo;

namespace {

// A picture at the chrome's size shows whole; a longer one shows its ends as they are and
// the centre of its middle, never scaled, along the long axis.
TEST(ChromePicture, SlicesShowTheEndsAndTheCentreOfTheMiddleUnscaled)
{
    struct Case {
        const char* name;
        QSizeF picture;
        QSizeF size;
        qreal ratio;
        std::vector<ChromeSlice> expected;
    };
    const std::vector<Case> cases {
        { "same size", { 400, 60 }, { 400, 60 }, 1, { { QRectF(0, 0, 400, 60), QRectF(0, 0, 400, 60) } } },
        { "horizontal, 20 longer", { 420, 60 }, { 400, 60 }, 1,
            { { QRectF(0, 0, 12, 60), QRectF(0, 0, 12, 60) }, { QRectF(22, 0, 376, 60), QRectF(12, 0, 376, 60) },
                { QRectF(408, 0, 12, 60), QRectF(388, 0, 12, 60) } } },
        { "vertical, at a ratio of 2", { 60, 410 }, { 60, 400 }, 2,
            { { QRectF(0, 0, 120, 24), QRectF(0, 0, 60, 12) }, { QRectF(0, 34, 120, 752), QRectF(0, 12, 60, 376) },
                { QRectF(0, 796, 120, 24), QRectF(0, 388, 60, 12) } } },
    };
    for (const Case& c : cases) {
        const std::vector<ChromeSlice> slices = chromeSlices(c.picture, c.size, 12, c.ratio);
        ASSERT_EQ(slices.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < slices.size(); ++i) {
            EXPECT_EQ(slices[i].source, c.expected[i].source) << c.name << " slice " << i;
            EXPECT_EQ(slices[i].target, c.expected[i].target) << c.name << " slice " << i;
            // Nothing scales: each slice's source is its target at the ratio.
            EXPECT_EQ(slices[i].source.size(), slices[i].target.size() * c.ratio) << c.name << " slice " << i;
        }
    }
}

TEST(ChromePicture, APictureFitsShorterChromesOfItsThicknessOnly)
{
    const QSizeF painted = chromePictureSize({ 400, 60 }, 12);
    EXPECT_GT(painted.width(), 400);
    EXPECT_EQ(painted.height(), 60);
    struct Case {
        const char* name;
        QSizeF size;
        bool fits;
    };
    const std::vector<Case> cases {
        { "the size it was painted for", { 400, 60 }, true },
        { "its own size", painted, true },
        { "a little longer than painted for", { (400 + painted.width()) / 2, 60 }, true },
        { "longer than the picture", { painted.width() + 1, 60 }, false },
        { "as much shorter as the margin", { 400 - (painted.width() - 400), 60 }, true },
        { "much shorter", { 300, 60 }, false },
        { "thicker", { 400, 64 }, false },
        { "turned", { 60, 400 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chromePictureFits(painted, c.size, 12), c.fits) << c.name;
    // A chrome too short to have a middle is painted at its size each time.
    EXPECT_EQ(chromePictureSize({ 20, 20 }, 12), QSizeF(20, 20));
    EXPECT_FALSE(chromePictureFits({ 22, 20 }, { 20, 20 }, 12));
}

// The chrome in a window: a length that keeps changing reuses its picture and looks as
// painted; once the length settles, the chrome is painted at its exact size again.
class ChromeWindowTest : public ::testing::Test {
protected:
    struct Shown {
        std::unique_ptr<QQuickWindow> window;
        DockChromeItem* chrome = nullptr;
    };

    static Shown show(qreal width, const QUrl& image = {})
    {
        Shown shown { std::make_unique<QQuickWindow>() };
        shown.window->resize(700, 100);
        shown.chrome = new DockChromeItem(shown.window->contentItem());
        DockChromeItem& chrome = *shown.chrome;
        chrome.setPosition({ 20, 20 });
        chrome.setSize({ width, 60 });
        chrome.setRadiusTopLeft(16);
        chrome.setRadiusTopRight(16);
        chrome.setRadiusBottomRight(16);
        chrome.setRadiusBottomLeft(16);
        chrome.setTintColor(QColor(40, 90, 160, 200));
        chrome.setBorderKind(static_cast<int>(ChromeBorder::Kind::glassGradient));
        chrome.setBorderWidth(1);
        chrome.setBackgroundImage(image);
        shown.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.window.get()));
        return shown;
    }

    // The chrome as its window shows it.
    static QImage grab(const Shown& shown)
    {
        QImage image = shown.window->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return image.copy(QRectF(shown.chrome->position(), shown.chrome->size()).toAlignedRect());
    }

    // The chrome at `width` in a window of its own: its first picture, at its size.
    static QImage exactly(qreal width, const QUrl& image = {}) { return grab(show(width, image)); }

    static int largestDifference(const QImage& a, const QImage& b)
    {
        int most = a.size() == b.size() ? 0 : 255;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                most = std::max({ most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            }
        return most;
    }
};

TEST_F(ChromeWindowTest, AChangingLengthReusesThePictureAndAStillOneIsPaintedExactly)
{
    Shown shown = show(400);
    DockChromeItem& chrome = *shown.chrome;
    const int first = chrome.picturesPainted();
    EXPECT_GE(first, 1);

    // A magnified dock's length changes a little at every frame.
    for (qreal width : { 404.0, 409.0, 403.0, 396.0 }) {
        chrome.setWidth(width);
        const QImage image = grab(shown);
        const QImage reference = exactly(width);
        // Only the rim's gradient (laid along the longer picture) may differ, by a shade:
        // the corners, the outline and the fill are where they belong.
        EXPECT_LE(largestDifference(image, reference), 4) << width;
    }
    EXPECT_EQ(chrome.picturesPainted(), first + 1) << "one picture, painted a little longer, for all of them";

    // It settles: painted once more, at its size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chrome.picturesPainted() == first + 2; }));
    EXPECT_EQ(largestDifference(grab(shown), exactly(396)), 0);

    // A length far from the picture's, or another look, paints again.
    chrome.setWidth(600);
    EXPECT_LE(largestDifference(grab(shown), exactly(600)), 4);
    EXPECT_EQ(chrome.picturesPainted(), first + 3);
    chrome.setTintColor(Qt::red);
    grab(shown);
    EXPECT_EQ(chrome.picturesPainted(), first + 4);
}

// A magnified dock swept back and forth goes through the same lengths again: the pictures
// painted for them the first time serve the next sweeps.
TEST_F(ChromeWindowTest, ALengthSweptBackAndForthIsPaintedOnlyTheFirstTime)
{
    Shown shown = show(400);
    DockChromeItem& chrome = *shown.chrome;
    const auto sweep = [&] {
        for (qreal width = 400; width <= 440; width += 4) {
            chrome.setWidth(width);
            grab(shown);
        }
        for (qreal width = 440; width >= 400; width -= 4) {
            chrome.setWidth(width);
            grab(shown);
        }
    };
    const QImage atRest = exactly(400);
    const int first = chrome.picturesPainted();
    sweep();
    const int painted = chrome.picturesPainted() - first;
    EXPECT_GE(painted, 2) << "more lengths than one picture covers";
    sweep();
    EXPECT_EQ(chrome.picturesPainted() - first, painted);
    // The length rests a moment at a sweep's end, and is shown at exactly its size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return largestDifference(grab(shown), atRest) == 0; }));
    const int rested = chrome.picturesPainted();
    EXPECT_LE(rested - first, painted + 1);
    sweep();
    EXPECT_EQ(chrome.picturesPainted(), rested) << "the sweep after the rest shows the pictures of the first";
    // Once the length stood still for longer, only the picture shown stays.
    EXPECT_TRUE(chrome.keepsPictures());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chrome.keepsPictures(); }));
    // A picture shows lengths up to twice its margin shorter: the rim's gradient, laid
    // along it, differs by a shade more there.
    for (qreal width : { 404.0, 424.0, 436.0 }) {
        chrome.setWidth(width);
        EXPECT_LE(largestDifference(grab(shown), exactly(width)), 6) << width;
    }
}

// A background image covers the chrome, scaled to its length: a longer picture would show
// it shifted, so every length paints it again.
TEST_F(ChromeWindowTest, ACoveringImagePaintsEveryLength)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage photo(120, 40, QImage::Format_RGB32);
    for (int x = 0; x < photo.width(); ++x)
        for (int y = 0; y < photo.height(); ++y)
            photo.setPixel(x, y, qRgb(x * 2, y * 5, 255 - x * 2));
    const QString path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(path));
    const QUrl image = QUrl::fromLocalFile(path);

    Shown shown = show(400, image);
    const int first = shown.chrome->picturesPainted();
    for (qreal width : { 404.0, 409.0, 403.0 }) {
        shown.chrome->setWidth(width);
        EXPECT_EQ(largestDifference(grab(shown), exactly(width, image)), 0) << width;
    }
    EXPECT_EQ(shown.chrome->picturesPainted(), first + 3);
}

} // namespace
