#include "platform/linux/X11PopupWindowMover.h"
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

// A tooltip moved on the server itself, watched from a connection of its own: where the
// server puts it, what Qt believes, and the property changes the moves cause.
class X11PopupMove : public test::X11WatcherTest {
protected:
    void SetUp() override
    {
        X11WatcherTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        hints_ = test::internAtom(watcher_, "WM_NORMAL_HINTS");
        ASSERT_NE(hints_, XCB_ATOM_NONE);

        tooltip_.setFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        tooltip_.setGeometry(100, 100, 120, 30);
        tooltip_.show();
        ASSERT_TRUE(eventually([&] { return tooltip_.isExposed(); }));
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(watcher_, id(), XCB_CW_EVENT_MASK, &mask);
        sync();
        drain();
    }

    xcb_window_t id() { return static_cast<xcb_window_t>(tooltip_.winId()); }

    void sync() { std::free(xcb_get_input_focus_reply(watcher_, xcb_get_input_focus(watcher_), nullptr)); }

    // The window's place on the desktop, as the server has it.
    QPoint serverPosition()
    {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(watcher_, xcb_translate_coordinates(watcher_, id(), root_, 0, 0), nullptr);
        if (!reply)
            return QPoint(-1, -1);
        const QPoint position(reply->dst_x, reply->dst_y);
        std::free(reply);
        return position;
    }

    // How many times the window manager's size hints were written since the last call.
    int drain()
    {
        sync();
        int written = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(watcher_)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == hints_)
                ++written;
            std::free(event);
        }
        return written;
    }

    xcb_atom_t hints_ = XCB_ATOM_NONE;
    QRasterWindow tooltip_;
};

TEST_F(X11PopupMove, MovesATooltipWithoutRewritingTheHintsAndQtFollows)
{
    X11PopupWindowMover mover;
    ASSERT_TRUE(mover.move(tooltip_, QPoint(300, 200)));
    EXPECT_TRUE(eventually([&] { return tooltip_.geometry() == QRect(300, 200, 120, 30); }))
        << "Qt learns the new place from the server's notification";
    EXPECT_EQ(serverPosition(), QPoint(300, 200));
    EXPECT_EQ(drain(), 0) << "no size hints written for a window no window manager reads";

    // Again, in both directions (a notification's position is the window's own).
    ASSERT_TRUE(mover.move(tooltip_, QPoint(40, 500)));
    EXPECT_TRUE(eventually([&] { return tooltip_.geometry() == QRect(40, 500, 120, 30); }));
    EXPECT_EQ(serverPosition(), QPoint(40, 500));

    // Qt's own move writes them: what the mover saves.
    tooltip_.setPosition(60, 500);
    EXPECT_TRUE(eventually([&] { return serverPosition() == QPoint(60, 500); }));
    EXPECT_GE(drain(), 1);
}

TEST(X11PopupMover, DeclinesWindowsTheWindowManagerPlacesAndWindowsNotYetMade)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on xcb inside tests/platform_x11/x11-session";
    X11PopupWindowMover mover;
    QRasterWindow unmade;
    unmade.setFlags(Qt::ToolTip);
    EXPECT_FALSE(mover.move(unmade, QPoint(10, 10)));

    QRasterWindow managed;
    managed.setGeometry(100, 100, 200, 100);
    managed.show();
    ASSERT_TRUE(eventually([&] { return managed.isExposed(); }));
    const QRect before = managed.geometry();
    EXPECT_FALSE(mover.move(managed, QPoint(400, 300))) << "a window manager owns where it stands";
    QCoreApplication::processEvents();
    EXPECT_EQ(managed.geometry(), before);
}

} // namespace
} // namespace palvo
