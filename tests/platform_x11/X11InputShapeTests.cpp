#include "platform/WindowInputShape.h"
#include "tests/platform_x11/X11WindowTestSupport.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace palvo {
namespace {

using test::eventually;

struct DrawnPart final : InputShapeSource {
    std::optional<InputShapeArea> area;
    std::optional<InputShapeArea> inputShapeArea() const override { return area; }
};

// The input shapes Palvo gives its windows, as the X server and the window manager hold
// them, seen from a connection of the test's own.
class X11InputShape : public test::X11WatcherTest {
protected:
    void SetUp() override
    {
        test::X11WatcherTest::SetUp();
        if (IsSkipped())
            return;
        window.emplace();
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint);
        window->setColor(Qt::transparent);
        window->setGeometry(200, 150, 400, 300);
    }

    // The rectangles of the input shape of `id` (the whole window when it has none).
    QRegion inputShape(xcb_window_t id)
    {
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(watcher_, xcb_shape_get_rectangles(watcher_, id, XCB_SHAPE_SK_INPUT), nullptr);
        QRegion region;
        if (!reply)
            return region;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region |= QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        std::free(reply);
        return region;
    }

    // The window manager's frame around the window (the window itself when there is none).
    xcb_window_t frame(xcb_window_t id)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watcher_, xcb_query_tree(watcher_, id), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent == tree->root ? id : tree->parent;
        std::free(tree);
        return parent;
    }

    xcb_window_t id() { return static_cast<xcb_window_t>(window->winId()); }
    bool show()
    {
        window->show();
        return eventually([&] { return window->isExposed() && frame(id()) != id(); });
    }

    std::optional<QQuickWindow> window;
};

TEST_F(X11InputShape, TheWindowAndTheWindowManagersFrameTakeThePointerOnlyWhereItsPartsAre)
{
    DrawnPart column;
    column.area = InputShapeArea { QRectF(0, 0, 150, 300), 0, std::nullopt };
    WindowInputShape::of(*window).add(&column);
    ASSERT_TRUE(show());
    const QRegion drawn(0, 0, 150, 300);
    EXPECT_TRUE(eventually([&] { return inputShape(id()) == drawn; }));
    // The window manager hears of the shape only while it manages the window: the frame
    // it put around the window takes the pointer where the window does.
    EXPECT_TRUE(eventually([&] { return inputShape(frame(id())) == drawn; }));

    // Shown again, the window is managed anew and its frame shaped again.
    window->hide();
    ASSERT_TRUE(eventually([&] { return !window->isExposed(); }));
    ASSERT_TRUE(show());
    EXPECT_TRUE(eventually([&] { return inputShape(frame(id())) == drawn; }));

    // A part that goes leaves nothing that takes the pointer; with no parts at all the
    // whole window takes it again.
    column.area.reset();
    WindowInputShape::of(*window).update();
    EXPECT_TRUE(eventually([&] { return inputShape(id()).isEmpty(); }));
    WindowInputShape::of(*window).remove(&column);
    WindowInputShape::of(*window).update();
    EXPECT_TRUE(eventually([&] { return inputShape(id()) == QRegion(0, 0, 400, 300); }));
    EXPECT_TRUE(eventually([&] { return inputShape(frame(id())) == QRegion(0, 0, 400, 300); }));
}

} // namespace
} // namespace palvo
