#include "platform/linux/X11DragPositionRepair.h"
#include "tests/platform_x11/X11WindowTestSupport.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QRasterWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace palvo {
namespace {

// A window of this program that takes every drag that comes over it.
class DropWindow final : public QRasterWindow {
public:
    int enters = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            if (event->type() == QEvent::DragEnter)
                ++enters;
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        return QRasterWindow::event(event);
    }
};

// A drag source of another client (the test's own connection), speaking XDND to this
// program's windows as a file manager does.
class DragPositionRepair : public test::X11WatcherTest {
protected:
    void SetUp() override
    {
        X11WatcherTest::SetUp();
        if (IsSkipped())
            return;
        source_ = xcb_generate_id(watcher_);
        xcb_create_window(watcher_, XCB_COPY_FROM_PARENT, source_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        uriList_ = test::internAtom(watcher_, "text/uri-list");
        enter_ = test::internAtom(watcher_, "XdndEnter");
        position_ = test::internAtom(watcher_, "XdndPosition");
        leave_ = test::internAtom(watcher_, "XdndLeave");
        status_ = test::internAtom(watcher_, "XdndStatus");
        copy_ = test::internAtom(watcher_, "XdndActionCopy");
        for (DropWindow* window : { &first_, &second_ }) {
            window->setFlag(Qt::FramelessWindowHint);
            window->show();
        }
        first_.setGeometry(40, 40, 200, 200);
        second_.setGeometry(400, 40, 200, 200);
        ASSERT_TRUE(test::eventually([&] { return first_.isExposed() && second_.isExposed(); }));
    }

    void send(xcb_window_t target, xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = type;
        message.data.data32[0] = source_;
        message.data.data32[1] = d1;
        message.data.data32[2] = d2;
        message.data.data32[3] = d3;
        message.data.data32[4] = d4;
        xcb_send_event(watcher_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    void enter(const QWindow& window) { send(xcb_window_t(window.winId()), enter_, 5u << 24, uriList_, 0, 0); }
    void leave(const QWindow& window) { send(xcb_window_t(window.winId()), leave_, 0, 0, 0, 0); }
    void position(const QWindow& window, int x, int y)
    {
        // The pointer is where the drag is.
        xcb_warp_pointer(watcher_, XCB_NONE, root_, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
        send(xcb_window_t(window.winId()), position_, 0, (std::uint32_t(x) << 16) | std::uint32_t(y), XCB_CURRENT_TIME, copy_);
    }
    // Sends what was asked and waits until the server has handed it on.
    void flush() { std::free(xcb_get_input_focus_reply(watcher_, xcb_get_input_focus(watcher_), nullptr)); }

    // Serves this program's events until a status answers in the name of `window`.
    bool answeredBy(const QWindow& window)
    {
        const auto id = xcb_window_t(window.winId());
        return test::eventually([&] {
            bool answered = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(watcher_)) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                answered = answered || ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == status_ && message->data.data32[0] == id);
                std::free(event);
            }
            return answered;
        });
    }

    DropWindow first_;
    DropWindow second_;
    xcb_window_t source_ = 0;
    xcb_atom_t uriList_ = 0, enter_ = 0, position_ = 0, leave_ = 0, status_ = 0, copy_ = 0;
};

TEST_F(DragPositionRepair, ADragThatMovesOnToAnotherWindowWhileTheProgramIsBusyIsAnsweredThere)
{
    repairDragPositionsOnQtConnection();
    enter(first_);
    position(first_, 100, 100);
    flush();
    ASSERT_TRUE(answeredBy(first_));
    // While this program does not serve its events, the drag moves on over the first window
    // and into the second: every message waits in its queue together.
    position(first_, 120, 100);
    leave(first_);
    enter(second_);
    position(second_, 450, 100);
    flush();
    EXPECT_TRUE(answeredBy(second_)) << "the source waits for the window it is over to answer";
    EXPECT_EQ(second_.enters, 1);
}

} // namespace
} // namespace palvo
