/*
 * Checks the functions behind window previews: whether a picture suits a window's proportions, how
 * large previews and screenshots become, which pixel format is kept, which screen's scale applies
 * and which shareable window belongs to an AppWindow. The inputs are plain sizes, images and lists
 * made by hand, so no desktop is installed and no order of calls matters. Most checks run over a
 * table of cases and print the row's label or frame on failure.
 */
#include "workspace/WindowPreviewCapture.h"

#include "tests/workspace/QtPrinters.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace palvo;
namespace C = palvo::WindowPreviewCapture;

namespace {

// One row of the proportions table: the picture's size in pixels, the window's frame if there is
// one, and whether the two are taken to belong together.
struct AspectCase {
    const char* what;
    QSize image;
    std::optional<Rect> frame;
    bool fits;
};

TEST(WindowPreviewCapture, AcceptsPicturesWithinAFactorOfThreeOfTheFramesProportions)
{
    // The value compared is the picture's width to height ratio divided by the frame's. For 1000 x
    // 50 against 800 x 600 that is 20 / 1.33 = 15. It must lie strictly between 1/3 and 3, so both
    // limits are refused. Where either ratio can't be formed, for want of a frame, a width or
    // pixels, the picture is accepted.
    const AspectCase cases[] = {
        { "ratio 15 rejected", { 1000, 50 }, Rect(0, 0, 800, 600), false },
        { "exactly 3 rejected", { 300, 100 }, Rect(0, 0, 100, 100), false },
        { "2.99 accepted", { 299, 100 }, Rect(0, 0, 100, 100), true },
        { "exactly 1/3 rejected", { 100, 300 }, Rect(0, 0, 100, 100), false },
        { "just above 1/3 accepted", { 100, 299 }, Rect(0, 0, 100, 100), true },
        { "same proportions", { 1920, 1080 }, Rect(0, 0, 960, 540), true },
        { "no frame", { 1000, 1 }, std::nullopt, true },
        { "frame without width", { 1000, 1 }, Rect(0, 0, 0, 600), true },
        { "picture without pixels", { 0, 100 }, Rect(0, 0, 100, 100), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::imageFitsWindowAspect(c.image, c.frame), c.fits) << c.what;
}

struct SizeCase {
    const char* what;
    QSize source;
    QSize limit;
    QSize expected;
};

TEST(WindowPreviewCapture, FitsPicturesWithoutEnlargingThemAndKeepsEachSideAtLeastOne)
{
    // The smaller of the two side factors is used, and never one above 1. 1920 x 1080 within 480 x
    // 300 gives 0.25 against 0.28, hence 480 x 270; 1000 x 3000 gives 0.1 by its height. The
    // strip's height would come to 0.24 and is raised to 1, but a source without pixels stays
    // empty at 0 x 0.
    const SizeCase cases[] = {
        { "1920x1080 preview", { 1920, 1080 }, C::appWindowPreviewLimit, { 480, 270 } },
        { "small stays", { 300, 200 }, C::appWindowPreviewLimit, { 300, 200 } },
        { "thin strip keeps a pixel", { 2000, 1 }, C::appWindowPreviewLimit, { 480, 1 } },
        { "tall window", { 1000, 3000 }, C::appWindowPreviewLimit, { 100, 300 } },
        { "minimized limit", { 1920, 1080 }, C::minimizedWindowPreviewLimit, { 320, 180 } },
        { "no pixels", { 0, 10 }, C::appWindowPreviewLimit, { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::fittedSize(c.source, c.limit), c.expected) << c.what;
}

TEST(WindowPreviewCapture, ScaledPreviewHasTheFittedSizeAndThePicturesContent)
{
    QImage source(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A single colour must survive smooth scaling unchanged, so one pixel at the centre is enough
    // to show that the content was drawn. A null source has to give a null result.
    source.fill(QColor(10, 200, 30));
    const QImage scaled = C::scaledPreviewImage(source, C::appWindowPreviewLimit);
    EXPECT_EQ(scaled.size(), QSize(480, 270));
    EXPECT_EQ(scaled.pixelColor(240, 135), QColor(10, 200, 30));
    EXPECT_TRUE(C::scaledPreviewImage(QImage(), C::appWindowPreviewLimit).isNull());
}

TEST(WindowPreviewCapture, AnOpaquePreviewIsKeptWithoutAlphaAndTheSameColoursATransparentOneWithIt)
{
    // A gradient so that scaling makes colours between the source's; the kept preview must
    // hold exactly what the scaling drew, in three bytes a pixel when nothing shows through.
    const auto gradient = [](QImage::Format format, int alpha) {
        QImage image(900, 600, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256, alpha));
        return image;
    };
    const struct {
        const char* what;
        QImage source;
        bool opaque;
    } cases[] = {
        { "opaque, scaled", gradient(QImage::Format_ARGB32_Premultiplied, 255), true },
        { "no alpha channel, scaled", gradient(QImage::Format_RGB32, 255), true },
        { "opaque, small enough as it is", gradient(QImage::Format_ARGB32_Premultiplied, 255).copy(0, 0, 200, 100), true },
        { "see-through, scaled", gradient(QImage::Format_ARGB32_Premultiplied, 128), false },
        { "see-through, small enough", gradient(QImage::Format_ARGB32_Premultiplied, 128).copy(0, 0, 200, 100), false },
    };
    for (const auto& c : cases) {
        const QImage preview = C::scaledPreviewImage(c.source, C::appWindowPreviewLimit);
        ASSERT_FALSE(preview.isNull()) << c.what;
        // What decides is whether anything shows through, not the source's format: an opaque
        // picture in a format with alpha must also lose the channel and end at 24 bits a pixel.
        EXPECT_EQ(preview.hasAlphaChannel(), !c.opaque) << c.what;
        EXPECT_EQ(preview.depth(), c.opaque ? 24 : 32) << c.what;
        // The same colours as the picture scaled the way previews always were.
        QImage expected(preview.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        // Source mode writes the picture's colours and alpha as they are instead of blending them
        // with what the image already holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), preview.size()), c.source);
        // Painting has to be finished before the image is compared.
        painter.end();
        // An opaque preview has 24 bits a pixel, so it is brought to the format of the expected
        // image before the two are compared.
        EXPECT_EQ(preview.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) << c.what;
    }
}

TEST(WindowPreviewCapture, ScreenshotsAreRequestedWithin640By400)
{
    // 1280 x 1000 has the factors 0.5 and 0.4, and the smaller gives 512 x 400. A frame that
    // already fits is not enlarged, and one with a zero or negative side is replaced by 320 x 200.
    const std::pair<Rect, QSize> cases[] = {
        { Rect(0, 0, 1280, 1000), { 512, 400 } },
        { Rect(0, 0, 1920, 1080), { 640, 360 } },
        { Rect(0, 0, 300, 200), { 300, 200 } },
        { Rect(0, 0, 0, 0), { 320, 200 } },
        { Rect(0, 0, 500, -1), { 320, 200 } },
    };
    for (const auto& [frame, expected] : cases)
        EXPECT_EQ(C::screenshotRequestSize(frame), expected) << frame;
}

TEST(WindowPreviewCapture, FullResolutionSizeRoundsUpAtTheScreensScale)
{
    EXPECT_EQ(C::fullResolutionPixelSize(Rect(0, 0, 800, 600), 2), QSize(1600, 1200));
    // 800.5 points at scale 2 are exactly 1601 pixels; the next line shows the rounding up, from
    // 0.2 to 1. A frame without width gives 1 x 1 as a whole, whatever its height.
    EXPECT_EQ(C::fullResolutionPixelSize(Rect(0, 0, 800.5, 600), 2), QSize(1601, 1200));
    EXPECT_EQ(C::fullResolutionPixelSize(Rect(0, 0, 0.2, 0.2), 1), QSize(1, 1));
    EXPECT_EQ(C::fullResolutionPixelSize(Rect(0, 0, 0, 600), 2), QSize(1, 1));
}

TEST(WindowPreviewCapture, TheScaleIsThatOfTheScreenShowingMostOfTheWindow)
{
    // The screens meet at x = 1000. A frame from 900 to 1200 has 100 points on A and 200 on B,
    // while one from 900 to 1100 has 100 on each.
    const QList<Screen> screens {
        Screen { "a", "A", Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 800), 1.0 },
        Screen { "b", "B", Rect(1000, 0, 1000, 800), Rect(1000, 0, 1000, 800), 2.0 },
    };
    EXPECT_EQ(C::backingScaleFactor(Rect(900, 0, 300, 300), screens), 2.0) << "most of it on B";
    EXPECT_EQ(C::backingScaleFactor(Rect(900, 0, 200, 300), screens), 1.0) << "a tie keeps the earlier screen";
    EXPECT_EQ(C::backingScaleFactor(Rect(5000, 5000, 10, 10), screens), 1.0) << "no overlap: the first screen";
    EXPECT_EQ(C::backingScaleFactor(std::nullopt, screens), 1.0);
    // With no screen to ask, the scale is taken to be 2.
    EXPECT_EQ(C::backingScaleFactor(Rect(0, 0, 10, 10), {}), 2.0);
}

// Builds a candidate for the matching test. The bundle text fills both text fields of the owning
// application, since the cases differ by process, bundle, size and title alone.
ShareableWindow shareable(std::uint32_t id, const Rect& frame, std::optional<QString> title, std::int32_t pid, const QString& bundle)
{
    ShareableWindow w;
    w.windowID = id;
    w.frame = frame;
    w.title = std::move(title);
    w.owningApplication = ShareableApplication { pid, bundle, bundle };
    return w;
}

TEST(WindowPreviewCapture, MatchesTheShareableWindowByNumberThenSizeTitleAndPosition)
{
    AppWindow window;
    window.bundleIdentifier = "com.example.notes";
    window.processIdentifier = 40;
    window.windowTitle = "Notes";
    window.frame = Rect(0, 0, 800, 600);

    // Windows 2, 3 and 4 are candidates for a window of com.example.notes; 3 shows that the bundle
    // identifier is enough when the process differs. Windows 1 and 5 share neither and must not be
    // chosen, although their size is exactly right. Of the candidates, 2 and 3 are close to 800 x
    // 600 and 4 is far too small.
    const QList<ShareableWindow> windows {
        shareable(1, Rect(0, 0, 800, 600), QString("Other"), 50, "com.example.other"),
        shareable(2, Rect(0, 0, 800, 600), QString(" Notes\n"), 40, "com.example.notes"),
        shareable(3, Rect(0, 0, 810, 590), QString("Notes"), 41, "com.example.notes"), // a second instance
        shareable(4, Rect(0, 0, 200, 100), QString("Notes"), 40, "com.example.notes"),
        shareable(5, Rect(0, 0, 800, 600), std::nullopt, 0, "x"),
    };
    // Gives the matched window's number, or -1 for no match, which none of the list's numbers can
    // be.
    auto id = [&](const AppWindow& w, int position, const QList<ShareableWindow>& list) {
        const auto match = C::shareableWindow(w, list, position);
        return match ? int(match->windowID) : -1;
    };
    EXPECT_EQ(id(window, 0, windows), 2) << "trimmed title among windows of its size";
    EXPECT_EQ(id(window, 1, windows), 3) << "the second title match for the second window";
    EXPECT_EQ(id(window, 7, windows), 2) << "a position beyond the matches takes the first";

    AppWindow numbered = window;
    // Number 4 has the wrong size, so this result shows that the number is tried before any
    // comparison of sizes.
    numbered.cgWindowID = 4;
    EXPECT_EQ(id(numbered, 0, windows), 4) << "the window-server number wins";

    AppWindow resized = window;
    resized.frame = Rect(0, 0, 1100, 600); // over 20 % wider than every candidate
    // With the size set aside, 2, 3 and 4 are all back and all have the title, so position 0 takes
    // the first.
    EXPECT_EQ(id(resized, 0, windows), 2) << "no size match: all candidates, then the title";

    AppWindow untitled = window;
    untitled.windowTitle = "Untitled";
    // The pool still holds just the windows of fitting size, 2 and 3, so position 1 means 3.
    EXPECT_EQ(id(untitled, 1, windows), 3) << "no title match: the pool window at the position";

    AppWindow stranger = window;
    stranger.bundleIdentifier = "com.example.none";
    stranger.processIdentifier = 99;
    EXPECT_EQ(id(stranger, 0, windows), -1);
}

} // namespace
