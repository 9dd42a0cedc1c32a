#include "app/services/PermissionsService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/DockVisibility.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "workspace/DockWindowGeometry.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;

namespace {

Tile autohideApp(const QString& id, const QString& bundle) { return Tile { id, AppTile { bundle, bundle.section('.', -1), std::nullopt } }; }

// A dock of two applications on the first of two screens (1440 × 900 under a 25-point
// menu bar, and 1920 × 1080 to its right). Its window is 68 points thick (64 of chrome
// and 2 of inset on each side).
class DockWindowAutohideTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        runUntilIdle();
    }

    void build(PermissionStatus accessibility = PermissionStatus::granted)
    {
        desktop = SimDesktopBuilder()
                      .screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 })
                      .screen(Rect { 1440, 0, 1920, 1080 }, Rect { 1440, 0, 1920, 1055 })
                      .accessibility(accessibility)
                      .app("com.example.A", "A")
                      .install();
        PermissionsService::shared();
        DockSettingsService::shared().tileSize.set(48);
        const QList<Tile> tiles { autohideApp("pinned:A", "com.example.A"), autohideApp("pinned:B", "com.example.B") };
        DockTileFeed::shared().setStoreTiles(tiles, tiles, {});
    }

    void open()
    {
        if (!desktop)
            build();
        window = std::make_unique<MainWindow>();
        runUntilIdle();
    }

    void send(QEvent&& event) { QCoreApplication::sendEvent(window.get(), &event); }
    void pointerOntoTheStrip()
    {
        const QPointF strip(window->width() / 2.0, 1);
        send(QEnterEvent(strip, strip, window->mapToGlobal(strip)));
    }
    // The chrome down to the screen edge: what a shown bottom dock takes the pointer on.
    QRegion chromeRegion() const
    {
        const Rect host = window->viewModel()->hostArea();
        QRect chrome = window->viewModel()->chromeArea().offsetBy(host.x(), host.y()).toQt().toAlignedRect();
        chrome.setBottom(int(window->dockFrame().height()) - 1);
        return QRegion(chrome);
    }

    const Rect shownFrame { 0, 0, 1440, 68 };
    const Rect hiddenFrame { 0, -68 + 2, 1440, 68 };
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DockWindowAutohideTest, AnAutohidingDockStartsHiddenWithOnlyItsStripOnScreen)
{
    build();
    PalvoPreferences::shared().autohidesWindow.set(true);
    open();
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);
    EXPECT_TRUE(window->visibility()->isHidden());
    EXPECT_EQ(window->dockFrame(), hiddenFrame);
    // The window itself: two points of it above the screen's bottom edge.
    EXPECT_EQ(window->geometry(), QRect(0, 900 - 2, 1440, 68));
    EXPECT_EQ(window->opacity(), 1);
    // The whole window takes the pointer, so that the strip left on screen does.
    EXPECT_TRUE(window->inputRegion().isEmpty());
    EXPECT_EQ(DockWindowGeometry::current()->visibilityState(), DockWindowGeometry::VisibilityState::hidden);
}

TEST_F(DockWindowAutohideTest, ThePointerOnTheStripRevealsTheDockAndLeavingHidesItAgain)
{
    PalvoPreferences::shared().autohidesWindow.set(true);
    open();
    pointerOntoTheStrip();
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::visible);
    EXPECT_EQ(window->dockFrame(), shownFrame);
    // While it slides in, the whole window keeps the pointer that revealed it.
    EXPECT_TRUE(window->inputRegion().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->inputRegion().isEmpty(); }));
    EXPECT_EQ(window->geometry(), QRect(0, 900 - 68, 1440, 68));
    EXPECT_EQ(window->inputRegion(), chromeRegion()) << "a shown dock takes the pointer on its chrome only";
    EXPECT_TRUE(window->inputRegion().contains(QPoint(720, 67))) << "the pointer pressed against the screen edge is over the dock";

    send(QEvent(QEvent::Leave));
    runUntilIdle();
    advance(PalvoPreferences::shared().autohideWindowDelay() - 0.01);
    EXPECT_EQ(window->dockFrame(), shownFrame);
    advance(0.02);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);
    EXPECT_EQ(window->dockFrame(), hiddenFrame);
    EXPECT_TRUE(window->inputRegion().isEmpty());
}

// A dock slides across its edge and back at its own size: a window that changed size on
// the way (its edges rounded apart as it crossed the screen's 0) ended with a step that
// only grew it leftwards, which a window manager keeping windows on screen answers by
// putting it back on the screen, so that a left dock never hid.
TEST_F(DockWindowAutohideTest, TheDockSlidesAtItsOwnSizeOnEveryEdge)
{
    build();
    PalvoPreferences::shared().autohidesWindow.set(true);
    for (const DockWindowPosition edge : { DockWindowPosition::left, DockWindowPosition::right, DockWindowPosition::bottom }) {
        PalvoPreferences::shared().windowPosition.set(edge);
        open();
        const QSize size = window->geometry().size();
        QSet<QPair<int, int>> sizes;
        QList<int> positions;
        const auto record = [&] {
            sizes.insert({ window->width(), window->height() });
            positions.append(edge == DockWindowPosition::bottom ? window->y() : window->x());
        };
        const QList<QMetaObject::Connection> connections { QObject::connect(window.get(), &QWindow::xChanged, record),
            QObject::connect(window.get(), &QWindow::yChanged, record), QObject::connect(window.get(), &QWindow::widthChanged, record),
            QObject::connect(window.get(), &QWindow::heightChanged, record) };
        const QRect hidden = window->geometry();
        pointerOntoTheStrip();
        const QRect shown = window->dockFrame().flipped(900).toQt().toRect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == shown; })) << int(edge);
        send(QEvent(QEvent::Leave));
        runUntilIdle();
        advance(PalvoPreferences::shared().autohideWindowDelay() + 0.01);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == hidden; })) << int(edge);
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        EXPECT_EQ(sizes, (QSet<QPair<int, int>> { { size.width(), size.height() } })) << int(edge);
        EXPECT_GT(positions.size(), 4) << "it slid in steps " << int(edge);
        EXPECT_NE(shown, hidden) << int(edge);
        window.reset();
        runUntilIdle();
    }
}

// A dock hides by moving across its screen's edge; where another screen lies beyond that
// edge the window stands mostly on it. It is cut to the strip left on its own screen:
// only that is drawn and takes the pointer, so the dock neither shows on the neighbour nor
// comes back when the pointer passes there.
TEST_F(DockWindowAutohideTest, ADockHiddenTowardsAnotherScreenKeepsOnlyItsStripOnItsOwnScreen)
{
    struct Case {
        const char* what;
        DockWindowPosition edge;
        Point pointer;
        bool neighbourBeyond;
    };
    build();
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.autohidesWindow.set(true);
    prefs.windowDisplayTarget.set(DockWindowDisplayTarget::displayContainingPointer);
    for (const Case& c : { Case { "left edge of the second screen", DockWindowPosition::left, { 2000, 500 }, true },
             Case { "right edge of the first screen", DockWindowPosition::right, { 300, 300 }, true },
             Case { "left edge of the first screen", DockWindowPosition::left, { 300, 300 }, false },
             Case { "right edge of the second screen", DockWindowPosition::right, { 2000, 500 }, false } }) {
        prefs.windowPosition.set(c.edge);
        desktop->pointer().moveTo(c.pointer);
        open();
        ASSERT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden) << c.what;
        const QRect geometry = window->geometry();
        const QRect strip = c.edge == DockWindowPosition::left ? QRect(geometry.width() - 2, 0, 2, geometry.height()) : QRect(0, 0, 2, geometry.height());
        EXPECT_EQ(window->inputRegion(), c.neighbourBeyond ? QRegion(strip) : QRegion()) << c.what;

        // Revealed, it stands wholly on its own screen again and takes the pointer on its chrome.
        pointerOntoTheStrip();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->inputRegion().isEmpty() && window->inputRegion().boundingRect().width() > 2; })) << c.what;
        EXPECT_TRUE(QRect(QPoint(), geometry.size()).contains(window->inputRegion().boundingRect())) << c.what;
        window.reset();
        runUntilIdle();
    }
}

// A magnified dock the pointer leaves shrinks back at once, but hides only after the
// delay, like any other: the strength easing back is not a change of the setting.
TEST_F(DockWindowAutohideTest, AMagnifiedDockThePointerLeftHidesAfterTheDelay)
{
    DockSettingsService::shared().magnification.set(true);
    PalvoPreferences::shared().autohidesWindow.set(true);
    open();
    pointerOntoTheStrip();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->inputRegion().isEmpty(); }));
    ASSERT_EQ(window->visibilityState(), MainWindow::VisibilityState::visible);
    const Rect shown = window->dockFrame();
    const QPointF overTile(window->width() / 2.0, window->height() - 20.0);
    send(QMouseEvent(QEvent::MouseMove, overTile, window->mapToGlobal(overTile), Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    advance(0.5);
    ASSERT_GT(DockMagnificationService::shared().strength(), 0);

    send(QEvent(QEvent::Leave));
    runUntilIdle();
    advance(0.3);
    ASSERT_EQ(DockMagnificationService::shared().strength(), 0) << "the tiles shrank back";
    advance(PalvoPreferences::shared().autohideWindowDelay() - 0.3 - 0.01);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::visible) << "shown until the delay is over";
    EXPECT_EQ(window->dockFrame(), shown);
    advance(0.02);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);
}

TEST_F(DockWindowAutohideTest, OnlyMagnifiedTilesTakeMoreThanTheChromeWhileThePointerIsOverIt)
{
    // The strength eases in as the pointer crosses the chrome whether or not tiles grow;
    // a shape given up for nothing leaves the window's clear part to the compositor.
    for (const bool magnifies : { false, true }) {
        DockSettingsService::shared().magnification.set(magnifies);
        open();
        const QRegion chrome = chromeRegion();
        ASSERT_EQ(window->inputRegion(), chrome);
        const QPointF overTile(window->width() / 2.0, window->height() - 20.0);
        send(QEnterEvent(overTile, overTile, window->mapToGlobal(overTile)));
        send(QMouseEvent(QEvent::MouseMove, overTile, window->mapToGlobal(overTile), Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        advance(0.5);
        ASSERT_GT(DockMagnificationService::shared().strength(), 0) << magnifies;
        if (magnifies) {
            const QRect magnified = window->inputRegion().boundingRect();
            EXPECT_TRUE(magnified.contains(chrome.boundingRect())) << "magnified tiles are drawn beyond the chrome";
            EXPECT_EQ(magnified.height(), int(window->dockFrame().height())) << "up to the window's far side";
        } else
            EXPECT_EQ(window->inputRegion(), chrome) << "without magnification the window keeps its shape";
        send(QEvent(QEvent::Leave));
        advance(1);
        EXPECT_EQ(window->inputRegion(), chrome) << magnifies;
        window.reset();
        runUntilIdle();
    }
}

TEST_F(DockWindowAutohideTest, AFileDraggedOntoTheStripRevealsTheDockUntilTheDragLeaves)
{
    PalvoPreferences::shared().autohidesWindow.set(true);
    open();
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/home/user/report.pdf") });
    send(QDragEnterEvent(QPoint(700, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(window->dockFrame(), shownFrame);
    advance(3);
    EXPECT_EQ(window->dockFrame(), shownFrame) << "held while the drag is over the dock";

    send(QDragLeaveEvent());
    runUntilIdle();
    advance(1);
    EXPECT_EQ(window->dockFrame(), hiddenFrame);
}

TEST_F(DockWindowAutohideTest, ATileSurfaceHoldsTheDockShownThroughTheSharedHolds)
{
    PalvoPreferences::shared().autohidesWindow.set(true);
    open();
    DockInteractionHolds& holds = DockInteractionHolds::shared();
    Cancellable tooltip = holds.beginInteraction("pinned:A");
    Cancellable menu = holds.beginInteraction("pinned:A");
    EXPECT_EQ(window->activeInteractionCount(), 2);
    EXPECT_EQ(window->dockFrame(), shownFrame);

    tooltip.cancel();
    tooltip.cancel(); // a hold ends once
    advance(2);
    EXPECT_EQ(window->activeInteractionCount(), 1);
    EXPECT_EQ(window->dockFrame(), shownFrame);

    // The tile goes away with its menu still open: its holds end with it.
    holds.endInteractions("pinned:A");
    EXPECT_EQ(window->activeInteractionCount(), 0);
    advance(1);
    EXPECT_EQ(window->dockFrame(), hiddenFrame);
}

// A surface whose hold ends as the window's items go, as a tile's folder popover does.
class HoldingItem final : public QQuickItem {
public:
    explicit HoldingItem(QQuickItem* parent) : QQuickItem(parent), hold_(DockInteractionHolds::shared().beginInteraction("pinned:A")) {}

private:
    Cancellable hold_;
};

TEST_F(DockWindowAutohideTest, AHoldEndingWhileTheWindowIsTornDownNeverReachesTheHalfDestroyedWindow)
{
    open();
    new HoldingItem(window->contentItem());
    EXPECT_EQ(window->activeInteractionCount(), 1);
    // The items go after the window's own part: the hold's end must not call into it
    // (under the sanitizers a call there is a downcast to a destroyed object).
    window.reset();
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    // Holds taken after the window is gone reach nothing.
    Cancellable later = DockInteractionHolds::shared().beginInteraction();
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 1);
}

TEST_F(DockWindowAutohideTest, AFullScreenWindowOnTheDocksScreenHidesItAndOneElsewhereDoesNot)
{
    open();
    const std::int32_t pid = *desktop->pidOf("com.example.A");
    // Full screen on the second screen (Accessibility space: y down from the first screen's top).
    desktop->openWindow(pid, SimWindowSetup::untitled({ 1440, 900 - 1080, 1920, 1080 }));
    runUntilIdle();
    advance(0.1);
    EXPECT_EQ(window->dockFrame(), shownFrame);

    desktop->openWindow(pid, SimWindowSetup::untitled({ 0, 0, 1440, 900 }));
    runUntilIdle();
    advance(0.1);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);
    EXPECT_EQ(window->dockFrame(), hiddenFrame);
    EXPECT_TRUE(window->isAutohideActive());
}

// Covering windows count on the screen the dock stands on. Here the dock follows the
// pointer only through its own window's events (the system refuses a pointer monitor):
// the pointer moving to the first screen over other windows leaves the dock on the
// second, and what covers the second decides, not what covers the screen under the pointer.
TEST_F(DockWindowAutohideTest, CoveringWindowsCountOnTheScreenTheDockStandsOn)
{
    build();
    desktop->pointer().setRefusesMonitors(true);
    PalvoPreferences::shared().windowDisplayTarget.set(DockWindowDisplayTarget::displayContainingPointer);
    PalvoPreferences::shared().maximizedWindowBehavior.set(MaximizedWindowBehavior::hidePalvo);
    desktop->pointer().moveTo({ 2000, 500 });
    open();
    const Rect onSecond { 1440, 0, 1920, 68 };
    ASSERT_EQ(window->dockFrame(), onSecond);
    desktop->pointer().moveTo({ 300, 300 });
    runUntilIdle();

    const std::int32_t pid = *desktop->pidOf("com.example.A");
    // Maximized on the first screen (Accessibility space: y down from the first screen's top).
    const std::uint32_t first = desktop->openWindow(pid, SimWindowSetup::untitled({ 0, 25, 1440, 875 }));
    runUntilIdle();
    advance(0.1);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::visible) << "a window on the other screen covers nothing of the dock's";
    EXPECT_EQ(window->dockFrame(), onSecond);

    desktop->closeWindow(first);
    desktop->openWindow(pid, SimWindowSetup::untitled({ 1440, 900 - 1055, 1920, 1055 }));
    runUntilIdle();
    advance(0.1);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden) << "maximized on the dock's screen";
}

TEST_F(DockWindowAutohideTest, UnderAFullScreenWindowThePointerAtTheEdgeRevealsTheDockAfterTheDelay)
{
    // The full-screen window lies above the dock's strip and takes its pointer events: the
    // pointer is followed over the whole desktop while the window covers the dock.
    PalvoPreferences::shared().fullscreenRevealDelay.set(1.0);
    open();
    SimPointerMonitor& pointer = desktop->pointer();
    const std::uint32_t fullScreen = desktop->openWindow(*desktop->pidOf("com.example.A"), SimWindowSetup::untitled({ 0, 0, 1440, 900 }));
    runUntilIdle();
    advance(0.1);
    ASSERT_EQ(window->dockFrame(), hiddenFrame);
    EXPECT_TRUE(window->watchesCoveredEdge());

    pointer.moveTo({ 300, 1 }); // on the strip, beside the tiles' middle
    runUntilIdle();
    advance(0.9);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden) << "the dwell lasts the reveal delay";
    advance(0.2);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::visible);

    // Leaving the shown dock hides it again after the autohide delay.
    pointer.moveTo({ 300, 400 });
    runUntilIdle();
    advance(PalvoPreferences::shared().autohideWindowDelay() + 0.3);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);

    // A pointer that only passes over the strip reveals nothing.
    pointer.moveTo({ 300, 1 });
    runUntilIdle();
    advance(0.5);
    pointer.moveTo({ 300, 400 });
    runUntilIdle();
    advance(1);
    EXPECT_EQ(window->visibilityState(), MainWindow::VisibilityState::hidden);

    // Without a covering window the desktop's pointer is no longer followed.
    desktop->closeWindow(fullScreen);
    runUntilIdle();
    advance(0.1);
    EXPECT_FALSE(window->watchesCoveredEdge());
}

TEST_F(DockWindowAutohideTest, ThePointerMonitorRunsOnlyWhileTheDockFollowsThePointer)
{
    open();
    SimPointerMonitor& pointer = desktop->pointer();
    EXPECT_EQ(pointer.activeMonitorCount(), 0);
    EXPECT_FALSE(window->hasGlobalPointerMonitor());

    PalvoPreferences::shared().windowDisplayTarget.set(DockWindowDisplayTarget::displayContainingPointer);
    runUntilIdle();
    EXPECT_EQ(pointer.activeMonitorCount(), 1);
    EXPECT_TRUE(window->hasGlobalPointerMonitor());

    // The pointer crosses to the second screen: the dock follows it there.
    pointer.moveTo({ 2000, 500 });
    runUntilIdle();
    EXPECT_EQ(window->dockFrame(), (Rect { 1440, 0, 1920, 68 }));
    pointer.moveTo({ 2400, 700 }); // within the same screen: nothing moves
    runUntilIdle();
    EXPECT_EQ(window->dockFrame(), (Rect { 1440, 0, 1920, 68 }));
    pointer.moveTo({ 300, 300 });
    runUntilIdle();
    EXPECT_EQ(window->dockFrame(), shownFrame);

    PalvoPreferences::shared().windowDisplayTarget.set(DockWindowDisplayTarget::primaryDisplay);
    runUntilIdle();
    EXPECT_EQ(pointer.activeMonitorCount(), 0);
    EXPECT_FALSE(window->hasGlobalPointerMonitor());
    pointer.moveTo({ 2000, 500 });
    runUntilIdle();
    EXPECT_EQ(window->dockFrame(), shownFrame);
}

TEST_F(DockWindowAutohideTest, WithoutAccessibilityOnlyTheWindowsOwnPointerEventsAreWatched)
{
    build(PermissionStatus::denied);
    PalvoPreferences::shared().windowDisplayTarget.set(DockWindowDisplayTarget::displayContainingPointer);
    open();
    EXPECT_TRUE(window->hasLocalPointerMonitor());
    EXPECT_FALSE(window->hasGlobalPointerMonitor());
    EXPECT_EQ(desktop->pointer().activeMonitorCount(), 0);

    // Granted later: the global monitor comes with it.
    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    PermissionsService::shared().refresh();
    runUntilIdle();
    EXPECT_TRUE(window->hasGlobalPointerMonitor());
    EXPECT_EQ(desktop->pointer().activeMonitorCount(), 1);
}

TEST_F(DockWindowAutohideTest, AtRestNoTimerIsLeftPending)
{
    struct Case {
        const char* what;
        bool autohides;
        DockWindowDisplayTarget target;
    };
    for (const Case& c : { Case { "shown", false, DockWindowDisplayTarget::primaryDisplay },
             Case { "hidden", true, DockWindowDisplayTarget::primaryDisplay },
             Case { "hidden, following the pointer", true, DockWindowDisplayTarget::displayContainingPointer } }) {
        PalvoPreferences::shared().autohidesWindow.set(c.autohides);
        PalvoPreferences::shared().windowDisplayTarget.set(c.target);
        open();
        pointerOntoTheStrip();
        send(QEvent(QEvent::Leave));
        runUntilIdle();
        advance(5);
        EXPECT_EQ(test::runLoop().pendingTimers(), 0u) << c.what;
        EXPECT_EQ(window->visibility()->isHidden(), c.autohides) << c.what;
    }
}

} // namespace
