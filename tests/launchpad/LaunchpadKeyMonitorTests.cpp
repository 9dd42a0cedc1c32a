/*
 * Sends Qt key events to two windows, one of them watched by the key monitor, and checks which
 * events the monitor offers to its handler and which go on to the window. Both windows raise the
 * same flag in the fixture when a key reaches them, and a press that leaves the flag down was
 * swallowed. The handlers note the keys they are offered, which tells "not offered" from "offered
 * but declined". A separate test at the end covers the shared flag that shows the inspector.
 */
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadOverlayKeyMonitor.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class LaunchpadKeyMonitor : public ::testing::Test {
protected:
    // Sends a press to a window as the platform would; true when it was swallowed.
    bool press(QWindow& window, Press p, QEvent::Type type = QEvent::KeyPress)
    {
        // The event can live on the stack because sendEvent delivers it before returning and does
        // not take ownership. This is also why the flag can be read right after the call.
        QKeyEvent event(type, p.key, p.modifiers);
        // Cleared before each send, otherwise an earlier press that got through would make this
        // one look delivered.
        receivedByWindow = false;
        QCoreApplication::sendEvent(&window, &event);
        return !receivedByWindow;
    }

    // A window that notes the presses that reach it.
    class Window final : public QWindow {
    public:
        explicit Window(bool* received) : received_(received) {}

    protected:
        void keyPressEvent(QKeyEvent*) override { *received_ = true; }
        // Releases have to be noted too: without this override a release that passed through would
        // be reported as swallowed.
        void keyReleaseEvent(QKeyEvent*) override { *received_ = true; }

    private:
        bool* received_;
    };

    // Declared before the windows, which keep a pointer to it, so it outlives them.
    bool receivedByWindow = false;
    Window launchpad { &receivedByWindow };
    Window settingsWindow { &receivedByWindow };
    QList<int> handled;
    // Notes the key before claiming it, so the list counts offers.
    LaunchpadOverlayKeyMonitor::KeyDownHandler consumeAll = [this](const QKeyEvent& event) {
        handled.append(event.key());
        return true;
    };
};

// Since the handler used here claims whatever it is offered, "offered" is also the expected answer
// to whether the press was swallowed.
struct RouteCase {
    const char* name;
    bool toLaunchpadWindow;
    Press press;
    bool offered;
};

class LaunchpadKeyRouting : public LaunchpadKeyMonitor, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LaunchpadKeyRouting, OffersOnlyKeysMeantForTheLaunchpad)
{
    const RouteCase& c = GetParam();
    LaunchpadOverlayKeyMonitor monitor(&launchpad, consumeAll);
    monitor.start();
    const bool swallowed = press(c.toLaunchpadWindow ? launchpad : settingsWindow, c.press);
    EXPECT_EQ(swallowed, c.offered);
    EXPECT_EQ(handled.size(), c.offered ? 1 : 0);
}

// A bare arrow is offered, but with Shift, Control, Alt or Meta it is left to the window, for
// instance to select text. The keypad modifier tells where the key sits and is not held down by
// the user, so it must not turn an arrow away.
INSTANTIATE_TEST_SUITE_P(Keys, LaunchpadKeyRouting,
    ::testing::Values(
        RouteCase { "EscapeInLaunchpad", true, { Qt::Key_Escape }, true },
        RouteCase { "EscapeInAnotherWindow", false, { Qt::Key_Escape }, false },
        RouteCase { "ReturnInAnotherWindow", false, { Qt::Key_Return }, false },
        RouteCase { "PlainArrow", true, { Qt::Key_Left }, true },
        RouteCase { "KeypadArrow", true, { Qt::Key_Down, Qt::KeypadModifier }, true },
        RouteCase { "ShiftArrowSelectsText", true, { Qt::Key_Left, Qt::ShiftModifier }, false },
        RouteCase { "ControlArrow", true, { Qt::Key_Right, Qt::ControlModifier }, false },
        RouteCase { "AltArrow", true, { Qt::Key_Up, Qt::AltModifier }, false },
        RouteCase { "MetaArrow", true, { Qt::Key_Down, Qt::MetaModifier }, false },
        RouteCase { "Letter", true, { Qt::Key_A }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchpadKeyMonitor, DeclinedPressesReachTheWindowUnchanged)
{
    // Claims Return only. Key_B still appears in the list, which proves that it was offered first
    // and then passed on.
    LaunchpadOverlayKeyMonitor monitor(&launchpad, [this](const QKeyEvent& event) {
        handled.append(event.key());
        return event.key() == Qt::Key_Return;
    });
    monitor.start();
    EXPECT_TRUE(press(launchpad, { Qt::Key_Return }));
    EXPECT_FALSE(press(launchpad, { Qt::Key_B }));
    EXPECT_EQ(handled, (QList<int> { Qt::Key_Return, Qt::Key_B }));
}

TEST_F(LaunchpadKeyMonitor, ReleasesAreNeverOffered)
{
    LaunchpadOverlayKeyMonitor monitor(&launchpad, consumeAll);
    monitor.start();
    EXPECT_FALSE(press(launchpad, { Qt::Key_Escape }, QEvent::KeyRelease));
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(LaunchpadKeyMonitor, StartsOnceStopsCleanlyAndTakesANewHandler)
{
    LaunchpadOverlayKeyMonitor monitor(&launchpad, consumeAll);
    monitor.stop(); // without a monitor: nothing
    monitor.start();
    monitor.start();
    press(launchpad, { Qt::Key_Escape });
    EXPECT_EQ(handled.size(), 1) << "one monitor, one offer";
    int newHandler = 0;
    // Replaces the handler while the monitor runs, without a restart. The expression counts the
    // call and is true from the first one on, so the press is claimed.
    monitor.setKeyDownHandler([&](const QKeyEvent&) { return ++newHandler > 0; });
    press(launchpad, { Qt::Key_Escape });
    EXPECT_EQ(newHandler, 1);
    EXPECT_TRUE(monitor.isInstalled());
    monitor.stop();
    monitor.stop();
    EXPECT_FALSE(press(launchpad, { Qt::Key_Escape })) << "after stopping nothing is intercepted";
    EXPECT_EQ(newHandler, 1);
}

TEST(LaunchpadInspectorFlag, TogglesFromFalse)
{
    LaunchpadInspectorService& panel = LaunchpadInspectorService::shared();
    EXPECT_FALSE(panel.isPresented().get());
    panel.toggle();
    EXPECT_TRUE(panel.isPresented().get());
    panel.toggle();
    EXPECT_FALSE(panel.isPresented().get());
    // Opens it once more so that dismiss has something to close; the shared flag is false again
    // when the test ends.
    panel.toggle();
    panel.dismiss();
    EXPECT_FALSE(panel.isPresented().get());
}

} // namespace
