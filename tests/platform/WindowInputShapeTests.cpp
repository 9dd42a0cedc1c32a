/*
 * Checks which points of a window take the pointer. The first test feeds areas straight into
 * inputShapeRegion and looks at the resulting pixels. The second attaches fake sources to a
 * window's WindowInputShape and follows its region as they change. The third asks
 * windowTakesPointerAt about a shown window, where shape, mask, input flag and visibility each can
 * turn a press away. Sources are registered by address, so the tests remove them before they go
 * out of scope.
 */
#include "platform/WindowInputShape.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace palvo;

namespace {

// A drawn part whose area the test sets.
struct FakeSource final : InputShapeSource {
    // Empty stands for a part that is not on show and adds nothing to the shape.
    std::optional<InputShapeArea> area;
    std::optional<InputShapeArea> inputShapeArea() const override { return area; }
};

} // namespace

TEST(InputShapeRegion, CoversWhatEachAreaTouchesButTheRoundedCornersCutToClipAndWindow)
{
    // The areas and the window are in logical units, while the points and the bounds are in device
    // pixels. At a ratio of 2 an area from 10 to 30 therefore covers pixels 20 to 59.
    const struct Case {
        const char* name;
        QList<InputShapeArea> areas;
        QSize window;
        qreal ratio;
        QList<QPoint> inside;
        QList<QPoint> outside;
        // An edge that falls inside a pixel takes the whole pixel: 10.5 + 100 ends at 110.5, so
        // columns 10 to 110 count and the width is 101. In the clipped case the area from -30 to
        // 170 is cut to start at 0 by its clip and to end at 150 by the window.
        QRect bounds;
    } cases[] = {
        { "a plain rectangle keeps every pixel it touches",
            { { QRectF(10.5, 20.25, 100, 50), 0, std::nullopt } }, QSize(300, 200), 1,
            { QPoint(10, 20), QPoint(110, 70), QPoint(60, 45) }, { QPoint(9, 45), QPoint(111, 45), QPoint(60, 71) }, QRect(10, 20, 101, 51) },
        { "rounded corners let the pointer through, the edges do not",
            { { QRectF(0, 0, 440, 680), 12, std::nullopt } }, QSize(728, 680), 1,
            { QPoint(12, 0), QPoint(0, 12), QPoint(220, 0), QPoint(439, 340), QPoint(220, 679), QPoint(4, 4) },
            { QPoint(0, 0), QPoint(439, 0), QPoint(0, 679), QPoint(439, 679), QPoint(1, 1), QPoint(440, 100), QPoint(600, 340) },
            QRect(0, 0, 440, 680) },
        { "two columns, the gap between them clear",
            { { QRectF(0, 0, 440, 680), 0, std::nullopt }, { QRectF(448, 0, 280, 680), 0, std::nullopt } }, QSize(728, 680), 1,
            { QPoint(439, 10), QPoint(448, 10), QPoint(727, 679) }, { QPoint(440, 10), QPoint(447, 10) }, QRect(0, 0, 728, 680) },
        { "a capsule keeps its straight middle",
            { { QRectF(0, 0, 300, 44), 22, std::nullopt } }, QSize(300, 44), 1,
            { QPoint(150, 0), QPoint(1, 22), QPoint(298, 22) }, { QPoint(0, 0), QPoint(299, 43), QPoint(2, 2) }, QRect(0, 0, 300, 44) },
        { "what a clipping item cuts off is not drawn, and the window ends the shape",
            { { QRectF(-30, 100, 200, 130), 30, QRectF(0, 100, 170, 100) } }, QSize(150, 400), 1,
            { QPoint(0, 100), QPoint(149, 199), QPoint(0, 199) }, { QPoint(150, 150), QPoint(10, 200), QPoint(10, 99) }, QRect(0, 100, 150, 100) },
        { "device pixels at twice the size",
            { { QRectF(10, 10, 20, 20), 0, std::nullopt } }, QSize(100, 100), 2,
            { QPoint(20, 20), QPoint(59, 59) }, { QPoint(19, 20), QPoint(60, 59) }, QRect(20, 20, 40, 40) },
        { "an empty area takes nothing", { { QRectF(10, 10, 0, 40), 0, std::nullopt } }, QSize(100, 100), 1, {}, { QPoint(10, 20) }, QRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion region = inputShapeRegion(c.areas, c.window, c.ratio);
        EXPECT_EQ(region.boundingRect(), c.bounds);
        for (const QPoint& point : c.inside)
            EXPECT_TRUE(region.contains(point)) << point.x() << "," << point.y();
        for (const QPoint& point : c.outside)
            EXPECT_FALSE(region.contains(point)) << point.x() << "," << point.y();
    }
}

TEST(WindowInputShape, FollowsItsSourcesAndGivesTheWholeWindowBackWithoutThem)
{
    QQuickWindow window;
    window.resize(400, 300);
    EXPECT_EQ(WindowInputShape::find(window), nullptr) << "a window nobody shapes has no shape";

    FakeSource panel;
    panel.area = InputShapeArea { QRectF(0, 0, 100, 300), 0, std::nullopt };
    // Added without an area, so at first the region comes from the panel alone.
    FakeSource column;
    WindowInputShape& shape = WindowInputShape::of(window);
    EXPECT_EQ(&WindowInputShape::of(window), &shape) << "one shape per window";
    EXPECT_EQ(WindowInputShape::find(window), &shape);
    shape.add(&panel);
    shape.add(&column);
    // The sources are read on a later turn (or at the next frame).
    EXPECT_TRUE(QTest::qWaitFor([&] { return shape.region() == QRegion(0, 0, 100, 300); }));
    EXPECT_TRUE(shape.contains(QPointF(50, 150)));
    EXPECT_FALSE(shape.contains(QPointF(250, 150))) << "the clear rest lets the pointer through";

    // A part that comes up joins the shape, and one that goes leaves it.
    column.area = InputShapeArea { QRectF(108, 0, 100, 300), 0, std::nullopt };
    // Reads the sources at once, so the checks that follow need no wait.
    shape.update();
    EXPECT_EQ(shape.region(), QRegion(0, 0, 100, 300) | QRegion(108, 0, 100, 300));
    EXPECT_TRUE(shape.contains(QPointF(150, 10)));
    panel.area.reset();
    column.area.reset();
    shape.update();
    // A region that is present but empty means that nothing takes the pointer, while no region at
    // all means that the whole window does. The two must not be mixed up.
    ASSERT_TRUE(shape.region().has_value());
    EXPECT_TRUE(shape.region()->isEmpty()) << "every part hidden: nothing takes the pointer";
    EXPECT_FALSE(shape.contains(QPointF(50, 150)));

    // A window grown or shrunk cuts the shape anew.
    panel.area = InputShapeArea { QRectF(0, 0, 500, 300), 0, std::nullopt };
    shape.update();
    // The panel is 500 wide but the window 400, so the region stops at 400. After the resize the
    // same panel is cut at 200.
    EXPECT_EQ(shape.region(), QRegion(0, 0, 400, 300));
    window.resize(200, 300);
    shape.update();
    EXPECT_EQ(shape.region(), QRegion(0, 0, 200, 300));

    shape.remove(&panel);
    shape.remove(&column);
    EXPECT_FALSE(shape.region().has_value()) << "without sources the whole window takes the pointer";
    EXPECT_TRUE(shape.contains(QPointF(150, 150)));
}

TEST(WindowInputShape, APressReachesAShownWindowOnlyWhereItTakesThePointer)
{
    QQuickWindow window;
    window.setGeometry(100, 50, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Read back from the window, because the platform may place it elsewhere than asked.
    const QPoint origin = window.geometry().topLeft();
    EXPECT_TRUE(windowTakesPointerAt(window, origin + QPoint(300, 200)));
    // The window is 400 wide, so its columns run from 0 to 399 and 400 is the first one outside.
    EXPECT_FALSE(windowTakesPointerAt(window, origin + QPoint(400, 10))) << "past the window";

    FakeSource panel;
    panel.area = InputShapeArea { QRectF(0, 0, 100, 300), 0, std::nullopt };
    WindowInputShape::of(window).add(&panel);
    WindowInputShape::of(window).update();
    EXPECT_TRUE(windowTakesPointerAt(window, origin + QPoint(50, 200)));
    EXPECT_FALSE(windowTakesPointerAt(window, origin + QPoint(300, 200))) << "its clear part";

    // Qt's offscreen platform keeps the mask without applying it (and says so).
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    window.setMask(QRegion(0, 0, 40, 40));
    // This point lies in the panel's area, so the mask alone turns it away. The point at 20, 20
    // lies in both and is accepted.
    EXPECT_FALSE(windowTakesPointerAt(window, origin + QPoint(50, 200))) << "outside its mask";
    EXPECT_TRUE(windowTakesPointerAt(window, origin + QPoint(20, 20)));
    // An empty region takes the mask off, so the checks below do not depend on it.
    window.setMask(QRegion());
    qInstallMessageHandler(previous);

    window.setFlag(Qt::WindowTransparentForInput, true);
    EXPECT_FALSE(windowTakesPointerAt(window, origin + QPoint(50, 200))) << "a window that takes no input at all";
    // Cleared again so that the last check turns on the window being hidden and not on this flag.
    window.setFlag(Qt::WindowTransparentForInput, false);

    window.hide();
    EXPECT_FALSE(windowTakesPointerAt(window, origin + QPoint(50, 200))) << "a hidden window";
    // The panel is declared after the window and so is destroyed first; the shape must have let go
    // of it by then.
    WindowInputShape::of(window).remove(&panel);
}
