#include "platform/linux/X11WindowLayering.h"
#include "tests/platform_x11/X11WindowTestSupport.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace palvo {
namespace {

using test::eventually;

// Palvo's windows out of the window manager's stacking, as the server stacks them, seen
// from a connection of its own.
class X11Stacking : public test::X11WatcherTest {
protected:
    // Shows the window and waits until it is on the screen.
    static bool show(QRasterWindow& window, Qt::WindowFlags flags, const QRect& frame)
    {
        window.setFlags(window.flags() | flags | Qt::FramelessWindowHint);
        window.setGeometry(frame);
        window.show();
        return eventually([&] { return window.isExposed(); });
    }

    // The root's child that holds the window (a window manager's frame around a managed one).
    xcb_window_t topLevel(xcb_window_t window)
    {
        while (true) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watcher_, xcb_query_tree(watcher_, window), nullptr);
            if (!tree)
                return 0;
            const bool top = tree->parent == tree->root;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (top)
                return window;
            window = parent;
        }
    }

    // Where the window stands among the root's children, bottom first.
    int place(QWindow& window)
    {
        const xcb_window_t wanted = topLevel(static_cast<xcb_window_t>(window.winId()));
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watcher_, xcb_query_tree(watcher_, root_), nullptr);
        if (!tree)
            return -1;
        int found = -1;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (children[i] == wanted)
                found = i;
        std::free(tree);
        return found;
    }
};

TEST_F(X11Stacking, AWindowOutOfTheWindowManagersStackingStandsAboveTheTooltipsShownAfterIt)
{
    X11WindowLayering layering;
    QRasterWindow chip;
    layering.leaveWindowManagerStacking(chip);
    ASSERT_TRUE(show(chip, Qt::Tool, QRect(100, 100, 200, 40)));
    // The window manager never sees it: it stands as Palvo's tooltips do.
    QRasterWindow managed;
    ASSERT_TRUE(show(managed, Qt::Window, QRect(50, 50, 400, 300)));

    // A tooltip made later stands above everything made before it.
    QRasterWindow tooltip;
    ASSERT_TRUE(show(tooltip, Qt::ToolTip, QRect(120, 110, 100, 30)));
    ASSERT_GT(place(tooltip), place(chip));

    for (QRasterWindow* below : { &tooltip, &managed }) {
        ASSERT_TRUE(layering.stackAbove(chip, *below));
        EXPECT_TRUE(eventually([&] { return place(chip) == place(*below) + 1; })) << "directly above, managed or not";
    }

    // Mapped again, the windows keep their order.
    tooltip.hide();
    tooltip.show();
    ASSERT_TRUE(eventually([&] { return tooltip.isExposed(); }));
    ASSERT_TRUE(layering.stackAbove(chip, tooltip));
    EXPECT_TRUE(eventually([&] { return place(chip) > place(tooltip); }));
    tooltip.hide();
    tooltip.show();
    ASSERT_TRUE(eventually([&] { return tooltip.isExposed(); }));
    EXPECT_GT(place(chip), place(tooltip));
}

TEST_F(X11Stacking, DeclinesWindowsTheWindowManagerStacksAndWindowsNotYetMade)
{
    X11WindowLayering layering;
    QRasterWindow managed;
    ASSERT_TRUE(show(managed, Qt::Window, QRect(50, 50, 400, 300)));
    QRasterWindow tooltip;
    ASSERT_TRUE(show(tooltip, Qt::ToolTip, QRect(120, 110, 100, 30)));
    const int before = place(managed);
    EXPECT_FALSE(layering.stackAbove(managed, tooltip)) << "the window manager stacks its own windows";
    EXPECT_EQ(place(managed), before);

    QRasterWindow unmade;
    layering.leaveWindowManagerStacking(unmade);
    EXPECT_FALSE(layering.stackAbove(unmade, tooltip));
    EXPECT_FALSE(layering.stackAbove(tooltip, unmade));
}

// A managed window that leaves the window manager's stacking is hidden and shown again; a
// window manager that is slow to withdraw it must not unmap it after it was shown again.
TEST_F(X11Stacking, AWindowLeavingTheWindowManagerWhileItLagsIsShownOnceItWasWithdrawn)
{
    const pid_t manager = test::windowManagerProcess();
    ASSERT_GT(manager, 0);
    X11WindowLayering layering;
    QRasterWindow dock;
    ASSERT_TRUE(show(dock, Qt::Window, QRect(0, 700, 600, 60)));
    const auto id = static_cast<xcb_window_t>(dock.winId());
    ASSERT_TRUE(eventually([&] { return topLevel(id) != id; })) << "framed by the window manager";

    {
        // The window manager answers only after Palvo has done all it does at once.
        test::WindowManagerPause pause(manager);
        layering.setAboveFullScreenWindows(dock, true);
        QCoreApplication::processEvents();
    }

    const auto viewable = [&] {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(watcher_, xcb_get_window_attributes(watcher_, id), nullptr);
        const bool result = attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return result;
    };
    EXPECT_TRUE(eventually([&] { return topLevel(id) == id && viewable(); })) << "withdrawn, then shown on its own";
    EXPECT_TRUE(dock.isVisible());
}

} // namespace
} // namespace palvo
