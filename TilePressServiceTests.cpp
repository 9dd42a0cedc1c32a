/*
 * Feeds the shared press tracker synthetic events and checks the pressed and hovered tile after
 * each one, what gets published and logged, and that the application's own mouse events arrive
 * there too. Hover comes first in every scenario: a left press takes whatever tile is hovered at
 * that moment, and a release clears it. The tests use one shared service, so each starts from the
 * state the one before it left and sets its own hover before its first press.
 */
#include "tiles/TilePressService.h"

#include "foundation/Log.h"
#include "tests/support/TestWorld.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using Kind = TilePressService::MouseEventKind;

// What the tile views see: the pressed tile after every event.
struct Recorder {
    // The dropped first element is the value handed over on subscribing, so the list holds just
    // what later events publish. The closure keeps a pointer to this object, which therefore must
    // stay where it was built while the subscription lives.
    explicit Recorder(TilePressService& service)
        : token(service.pressedTileID().publisher().dropFirst().sink([this](const std::optional<QString>& id) {
            published.append(id.value_or(QStringLiteral("nil")));
        }))
    {
    }
    // Declared before the token so that the list exists before the subscription starts and is
    // destroyed after it.
    QStringList published;
    Cancellable token;
};

} // namespace

TEST(TilePressService, PressAndReleaseTransitions)
{
    // One row of the table: an action and the complete state expected right after it.
    struct Step {
        const char* what;
        std::function<void(TilePressService&)> action;
        std::optional<QString> pressed;
        std::optional<QString> hovered;
    };
    auto hover = [](QString id, bool on) { return [id, on](TilePressService& s) { s.setHovered(id, on); }; };
    auto down = [](TilePressService& s) { s.handleMouseEvent(Kind::leftMouseDown, 1, 0); };
    auto up = [](TilePressService& s) { s.handleMouseEvent(Kind::leftMouseUp, 1, 0); };
    // The rows build on each other and can't be reordered. In the third, the pointer leaves A
    // while the button is down: hovered becomes empty but pressed stays A until the release. In
    // the sixth, A reports its leave after B was entered, and B must stay hovered.
    const QList<Step> steps {
        { "enter A", hover("A", true), std::nullopt, "A" },
        { "press on A", down, "A", "A" },
        { "leave A while pressed", hover("A", false), "A", std::nullopt },
        { "release outside", up, std::nullopt, std::nullopt },
        { "enter B", hover("B", true), std::nullopt, "B" },
        { "A's late leave changes nothing", hover("A", false), std::nullopt, "B" },
        { "press on B", down, "B", "B" },
        { "B disappears while pressed", [](TilePressService& s) { s.tileDidDisappear("B"); }, std::nullopt, std::nullopt },
        { "press on the background", down, std::nullopt, std::nullopt },
        { "enter C", hover("C", true), std::nullopt, "C" },
        { "another tile disappearing changes nothing", [](TilePressService& s) { s.tileDidDisappear("A"); }, std::nullopt, "C" },
        { "other events change nothing", [](TilePressService& s) { s.handleMouseEvent(Kind::other, 1, 0); }, std::nullopt, "C" },
    };
    TilePressService& service = TilePressService::shared();
    for (const Step& step : steps) {
        step.action(service);
        // All rows fail at the same two lines, so the row's text is what tells them apart.
        EXPECT_EQ(service.pressedTileID().get(), step.pressed) << step.what;
        EXPECT_EQ(service.hoveredTileID(), step.hovered) << step.what;
    }
}

TEST(TilePressService, EveryPressPublishesAndIsLogged)
{
    LogCapture log;
    TilePressService& service = TilePressService::shared();
    Recorder recorder(service);
    service.setHovered("pinned:mail", true);
    service.handleMouseEvent(Kind::leftMouseDown, 1, 0);
    service.handleMouseEvent(Kind::leftMouseUp, 1, 0);
    // optionFlag is the 524288 in the expected log, that is 1 << 19.
    service.handleMouseEvent(Kind::leftMouseDown, 2, TilePressService::optionFlag);
    service.handleMouseEvent(Kind::leftMouseUp, 2, 0);
    service.handleMouseEvent(Kind::leftMouseUp, 2, 0); // nothing pressed: nothing published
    service.setHovered("pinned:mail", false);
    service.handleMouseEvent(Kind::leftMouseDown, 1, 0);
    service.handleMouseEvent(Kind::leftMouseDown, 2, 0); // unchanged, published again

    // Seven events give six entries, because the second release in a row publishes nothing. The
    // last two presses find no hovered tile and add "nil" each.
    EXPECT_EQ(recorder.published, QStringList({ "pinned:mail", "nil", "pinned:mail", "nil", "nil", "nil" }));
    // All seven events are logged, the release without a publication included. A release line
    // names the tile that was pressed before the release cleared it.
    EXPECT_EQ(log.messages("TilePress"),
        QStringList({ "leftMouseDown hovered=pinned:mail clickCount=1 modifiers=0", "leftMouseUp pressedTileID=pinned:mail clickCount=1",
            "leftMouseDown hovered=pinned:mail clickCount=2 modifiers=524288", "leftMouseUp pressedTileID=pinned:mail clickCount=2",
            "leftMouseUp pressedTileID=nil clickCount=2", "leftMouseDown hovered=nil clickCount=1 modifiers=0",
            "leftMouseDown hovered=nil clickCount=2 modifiers=0" }));
}

TEST(TilePressService, TheMonitorWatchesTheApplicationsClicksAndLetsThemThrough)
{
    // A window of the application that counts what reaches it.
    struct CountingWindow : QWindow {
        int presses = 0;
        int releases = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
        void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    };
    // From here on nothing calls handleMouseEvent directly, so a change of the pressed tile can
    // only come from the monitor seeing the events sent to the window.
    TilePressService& service = TilePressService::shared();
    ASSERT_TRUE(service.hasMonitor());
    CountingWindow window;
    service.setHovered("trailing:trash", true);

    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QGuiApplication::sendEvent(&window, &press);
    EXPECT_EQ(service.pressedTileID().get(), QStringLiteral("trailing:trash"));
    // The buttons argument is the state after the event, hence NoButton on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &release);
    EXPECT_EQ(service.pressedTileID().get(), std::nullopt);

    // The right button is not watched.
    QMouseEvent secondary(QEvent::MouseButtonPress, at, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &secondary);
    EXPECT_EQ(service.pressedTileID().get(), std::nullopt);

    // Left and right press make two, so the monitor held back neither.
    EXPECT_EQ(window.presses, 2);
    EXPECT_EQ(window.releases, 1);
}
