#include "platform/linux/X11PointerMonitor.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace palvo;

namespace {

// A virtual X server of its own (1440 × 900) for the length of one test, and a client
// that moves its pointer as a mouse would (through the XTEST extension, so that the
// server reports raw motion).
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // The server writes its display number once it accepts clients.
        server_.start(xvfb, { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x900x24") });
        if (!server_.waitForStarted())
            return;
        while (!server_.canReadLine() && server_.waitForReadyRead()) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            return;
        name_ = ":" + number;
        mouse_ = xcb_connect(name_.constData(), nullptr);
        if (xcb_connection_has_error(mouse_))
            name_.clear();
    }
    ~VirtualDisplay()
    {
        if (mouse_)
            xcb_disconnect(mouse_);
        server_.kill();
        server_.waitForFinished();
    }

    bool isRunning() const { return !name_.isEmpty(); }
    const char* name() const { return name_.constData(); }

    // Moves the pointer to (x, y) in the root window's coordinates (y down).
    void moveMouse(int x, int y)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(mouse_)).data->root;
        xcb_test_fake_input(mouse_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_aux_sync();
    }

    // Presses (or releases) a mouse button (1 left, 2 middle, 3 right).
    void setButton(int button, bool down)
    {
        xcb_test_fake_input(mouse_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(mouse_, xcb_get_input_focus(mouse_), nullptr)); }

    QProcess server_;
    QByteArray name_;
    xcb_connection_t* mouse_ = nullptr;
};

class X11PointerMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.isRunning())
            GTEST_SKIP() << "no Xvfb to run an X server";
        // The screen space is flipped with the height of the first screen.
        SimDesktopBuilder().screen(Rect { 0, 0, 1440, 900 }).install();
        monitor = X11PointerMonitor::connect(display.name());
        ASSERT_NE(monitor, nullptr) << "the X server offers XInput 2.2";
    }

    // Lets the main thread read what the server sent until `condition` holds.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    // Moves the pointer to (x, y) and waits until `heard` holds. The movement is sent once
    // more (by way of a neighbouring point) if it is not heard within a few seconds: these
    // tests are about which monitors hear movements, and a shared machine running the whole
    // suite in parallel can hold one event back for a long time.
    bool moveUntilHeard(int x, int y, const std::function<bool()>& heard)
    {
        display.moveMouse(x, y);
        if (QTest::qWaitFor(heard, 4000))
            return true;
        display.moveMouse(x + 1, y);
        display.moveMouse(x, y);
        return waitFor(heard);
    }

    VirtualDisplay display;
    std::shared_ptr<X11PointerMonitor> monitor;
};

TEST_F(X11PointerMonitorTest, TellsWhereThePointerIsInTheScreenSpace)
{
    display.moveMouse(300, 200);
    EXPECT_EQ(monitor->pointerLocation(), (Point { 300, 900 - 200 }));
    EXPECT_FALSE(monitor->isSelectingMotion()) << "nothing is watched while no monitor is installed";
}

// The buttons held on the server, whoever's window has them: a drag of another
// application ends when its left button comes up.
TEST_F(X11PointerMonitorTest, TellsWhichButtonsAreHeld)
{
    EXPECT_EQ(monitor->pressedButtons(), 0u);
    struct Case {
        int button;
        unsigned bit;
    };
    for (const Case c : { Case { 1, 1u }, Case { 3, 2u }, Case { 2, 4u } }) {
        display.setButton(c.button, true);
        EXPECT_EQ(monitor->pressedButtons(), c.bit) << "button " << c.button;
        display.setButton(c.button, false);
        EXPECT_EQ(monitor->pressedButtons(), 0u) << "button " << c.button << " released";
    }
    display.setButton(1, true);
    display.setButton(3, true);
    EXPECT_EQ(monitor->pressedButtons(), 3u);
    display.setButton(1, false);
    display.setButton(3, false);
}

TEST_F(X11PointerMonitorTest, MonitorsHearMovementsUntilTheyAreRemoved)
{
    std::vector<Point> first;
    std::vector<Point> second;
    Cancellable one = monitor->monitorPointer([&](Point p) { first.push_back(p); });
    Cancellable two = monitor->monitorPointer([&](Point p) { second.push_back(p); });
    EXPECT_TRUE(monitor->isSelectingMotion());

    ASSERT_TRUE(moveUntilHeard(700, 899, [&] {
        return !first.empty() && !second.empty() && first.back() == Point { 700, 1 } && second.back() == Point { 700, 1 };
    }));

    one.cancel();
    EXPECT_TRUE(monitor->isSelectingMotion()) << "the other monitor still listens";
    const std::size_t heardByFirst = first.size();
    ASSERT_TRUE(moveUntilHeard(100, 100, [&] { return !second.empty() && second.back() == Point { 100, 800 }; }));
    EXPECT_EQ(first.size(), heardByFirst);

    two.cancel();
    EXPECT_FALSE(monitor->isSelectingMotion());
    // Still answers where the pointer is, without monitors.
    display.moveMouse(50, 60);
    EXPECT_EQ(monitor->pointerLocation(), (Point { 50, 840 }));
}

TEST_F(X11PointerMonitorTest, MotionQueuedBehindAQueryIsStillReported)
{
    std::vector<Point> heard;
    Cancellable token = monitor->monitorPointer([&](Point p) { heard.push_back(p); });
    display.moveMouse(400, 400);
    // Asking where the pointer is reads the server's answer, and the motion sent before it
    // into the connection's queue, where no socket wake-up announces it.
    EXPECT_EQ(monitor->pointerLocation(), (Point { 400, 500 }));
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back(), (Point { 400, 500 }));
}

// Presses anywhere on the desktop, whoever's window takes them: the button, where the
// pointer was and the server's time; the wheel is no press.
TEST_F(X11PointerMonitorTest, PressMonitorsHearEachPressUntilTheyAreRemoved)
{
    std::vector<PointerPress> heard;
    Cancellable token = monitor->monitorPresses([&](const PointerPress& press) { heard.push_back(press); });
    EXPECT_TRUE(monitor->isSelectingPresses());
    EXPECT_FALSE(monitor->isSelectingMotion()) << "presses alone need no motion";
    display.moveMouse(300, 200);

    struct Case {
        int button;
        unsigned bit;
    };
    for (const Case c : { Case { 1, 1u }, Case { 3, 2u }, Case { 2, 4u } }) {
        const std::size_t before = heard.size();
        display.setButton(c.button, true);
        display.setButton(c.button, false);
        ASSERT_TRUE(waitFor([&] { return heard.size() > before; })) << "button " << c.button;
        EXPECT_EQ(heard.back().button, c.bit);
        EXPECT_EQ(heard.back().location, (Point { 300, 900 - 200 }));
        EXPECT_GT(heard.back().timestamp, 0u);
    }
    const std::size_t beforeWheel = heard.size();
    display.setButton(4, true);
    display.setButton(4, false);
    display.setButton(1, true);
    display.setButton(1, false);
    ASSERT_TRUE(waitFor([&] { return heard.size() > beforeWheel; }));
    EXPECT_EQ(heard.size(), beforeWheel + 1) << "the wheel's turn is not a press";
    EXPECT_EQ(heard.back().button, 1u);

    token.cancel();
    EXPECT_FALSE(monitor->isSelectingPresses());
}

} // namespace
