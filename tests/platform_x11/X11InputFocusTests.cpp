#include "platform/linux/X11InputFocus.h"
#include "tests/platform_x11/X11WindowTestSupport.h"

#include <QRasterWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace palvo {
namespace {

using test::eventually;

// The focus moved by another client, as a window manager moves it; the answer is read
// before this program has heard of the move.
class X11InputFocusTest : public test::X11WatcherTest {
protected:
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(watcher_, XCB_INPUT_FOCUS_NONE, window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(watcher_, xcb_get_input_focus(watcher_), nullptr));
    }
};

TEST_F(X11InputFocusTest, TellsWhetherOneOfThisProgramsShownWindowsHoldsTheFocus)
{
    QRasterWindow mine;
    mine.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    mine.setGeometry(40, 40, 200, 120);
    mine.show();
    ASSERT_TRUE(eventually([&] { return mine.isExposed(); }));

    // Another client's window, shown.
    const xcb_window_t theirs = xcb_generate_id(watcher_);
    const uint32_t overrideRedirect = 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(watcher_)).data;
    xcb_create_window(watcher_, XCB_COPY_FROM_PARENT, theirs, root_, 300, 40, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(watcher_, theirs);

    X11InputFocus focusNow;
    struct Case {
        const char* what;
        xcb_window_t window;
        bool held;
    };
    const Case cases[] {
        { "this program's window", xcb_window_t(mine.winId()), true },
        { "another client's window", theirs, false },
        { "back in this program's window", xcb_window_t(mine.winId()), true },
        // Last: a window manager takes a focus on no window back to one of its own.
        { "no window", XCB_NONE, false },
    };
    for (const Case& c : cases) {
        focus(c.window);
        EXPECT_EQ(focusNow.heldByPalvo(), std::optional<bool>(c.held)) << c.what;
    }
    xcb_destroy_window(watcher_, theirs);
    xcb_flush(watcher_);
}

} // namespace
} // namespace palvo
