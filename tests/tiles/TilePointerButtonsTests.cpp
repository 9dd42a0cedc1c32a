#include "tiles/TilePointerButtons.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;

namespace {

void send(QWindow& window, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF point(10, 10);
    QMouseEvent event(type, point, window.mapToGlobal(point), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// The tiles' tap and drag handlers listen while a button is down: from the press, before
// any item sees it, until its release has been delivered.
TEST(TilePointerButtons, DownFromThePressUntilTheReleaseHasBeenDelivered)
{
    QWindow window;
    TilePointerButtons& buttons = TilePointerButtons::shared();
    send(window, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(buttons.down()) << "hovering";

    send(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(buttons.down());
    send(window, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(buttons.down()) << "dragging";
    send(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(buttons.down()) << "the release still reaches the handlers";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !buttons.down(); }));

    // A second button still down keeps it; a move without buttons ends a press released
    // outside the application.
    send(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(window, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(window, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttons.down());
    send(window, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(buttons.down());
}

TEST(TilePointerButtons, ATouchCountsAsAButtonDown)
{
    QWindow window;
    TilePointerButtons& buttons = TilePointerButtons::shared();
    // The test's own device, gone with the test.
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QTest::touchEvent(&window, screen.get()).press(0, QPoint(10, 10));
    EXPECT_TRUE(buttons.down());
    QTest::touchEvent(&window, screen.get()).release(0, QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !buttons.down(); }));
}

} // namespace
