/*
 * Drives the launchpad's window controller and checks what its window, the QML scene in it and the
 * dock's hold counter do. A test makes a controller over a simulated desktop and a bare dock
 * window, switches the shared presented flag with present(), which also drains the queued work,
 * then reads the window or sends it keys and clicks. Except in one test, fades stand still until
 * ended by index, so the state between a fade's start and end can be checked. The flag belongs to
 * a shared service, and makeController counts on it being false at that moment. Presenting fits
 * the window to a screen, so tests that need another size set it again afterwards.
 */
#include "dock_model/IconCacheService.h"
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/launchpad/LaunchpadOverlayTestSupport.h"
#include "tests/support/AppWindows.h"
#include "tests/support/ManualFades.h"
#include "tests/support/QuickItems.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Sends one key click per character. toLatin1() gives 0 for a character outside Latin-1, so the
// text must stay within that range.
void typeText(QWindow& window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(&window, c.toLatin1());
}

// The controller is a local of each test, so it is destroyed before the dock window, the counter
// and the screen that its link reaches through a raw pointer and this.
class LaunchpadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().installedApp("com.apple.Safari", "Safari").install();
        dock = std::make_unique<QWindow>();
        // The dock is a plain window that is not shown. It spans y 800 to 880, inside the first
        // screen's 900 points.
        dock->setGeometry(0, 800, 600, 80);
    }

    std::unique_ptr<LaunchpadOverlayWindowController> makeController(LaunchpadOverlayWindowController::Fader fader)
    {
        // The two counting callbacks stand in for holding and releasing the dock. An empty fader
        // makes the controller run its own animated fade instead of one ended by hand.
        auto controller = std::make_unique<LaunchpadOverlayWindowController>(
            LaunchpadDockWindowLink { dock.get(), [this] { ++holds; }, [this] { --holds; }, [this] { return dockScreen; } }, std::move(fader));
        runUntilIdle(); // the current value of the flag (false) arrives
        return controller;
    }

    // The controller hears of a change through queued work, so the flag alone is not enough:
    // without the drain a test would read the window as it was before.
    void present(bool presented)
    {
        LaunchpadOverlayService::shared().setPresented(presented);
        runUntilIdle();
    }

    // The whole first screen (1440 × 900), in Qt's space.
    static QRect firstScreen() { return QRect(0, 0, 1440, 900); }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<QWindow> dock;
    // Empty until a test sets it. The link's callback reads it anew on each call, so a later
    // change reaches a controller that already exists.
    std::optional<Screen> dockScreen;
    // Holds minus releases. A second hold would show as 2 and a second release as -1, which is why
    // the tests compare numbers and not a flag.
    int holds = 0;
    // Keeps the started fades in order, with their target opacity. A fade's completion runs when
    // finish() is called with its index.
    ManualFades fades;
};

TEST_F(LaunchpadWindow, PresentAndDismissHoldTheDockOnceAndHideOnlyAfterTheFade)
{
    auto controller = makeController(fades.fader());
    // Asking for window() makes the window if there is none yet, so it can be checked here before
    // anything was presented.
    QQuickView& window = *controller->window();
    ASSERT_TRUE(window.errors().isEmpty()) << window.errors().first().toString().toStdString();
    EXPECT_FALSE(window.isVisible());

    present(true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fades.started.last().target, 1.0);
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(controller->keyMonitor().isInstalled());
    EXPECT_EQ(window.geometry(), firstScreen()); // the whole screen
    present(true); // again: refitted, no second hold
    EXPECT_EQ(holds, 1);

    // The dock is let go when the fade-out starts, but hiding the window and removing the key
    // monitor wait for the fade's completion. The checks on both sides of finish() pin down that
    // order.
    present(false);
    EXPECT_EQ(holds, 0); // released at the start of the fade
    EXPECT_EQ(fades.started.last().target, 0.0);
    EXPECT_TRUE(window.isVisible()); // until the fade ends
    present(false);
    EXPECT_EQ(holds, 0); // released once

    // size() - 1 is the index of the newest fade, here the fade-out.
    fades.finish(fades.started.size() - 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(controller->keyMonitor().isInstalled());
}

// Most sessions never open the launchpad: its window waits for the first presentation,
// fitted then to the screen the dock stood on meanwhile, and serves every later one.
TEST_F(LaunchpadWindow, TheWindowIsMadeOnTheFirstPresentationAndThenReused)
{
    auto controller = makeController(fades.fader());
    dock->setGeometry(10, 790, 600, 80); // followed without a window
    // Asks hasWindow() and leaves window() alone, since the latter would make the very window
    // whose absence is checked.
    EXPECT_FALSE(controller->hasWindow());
    EXPECT_EQ(windowsNamed(QStringLiteral("launchpadOverlay")), 0);
    EXPECT_TRUE(fades.started.isEmpty()) << "the initial dismissal has nothing to fade";
    EXPECT_EQ(holds, 0);

    present(true);
    ASSERT_TRUE(controller->hasWindow());
    QQuickView* made = controller->window();
    ASSERT_TRUE(made->errors().isEmpty()) << made->errors().first().toString().toStdString();
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->geometry(), firstScreen());
    EXPECT_EQ(fades.started.last().target, 1.0);
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(controller->keyMonitor().isInstalled());

    present(false);
    fades.finish(fades.started.size() - 1);
    EXPECT_FALSE(made->isVisible());
    present(true);
    EXPECT_EQ(controller->window(), made) << "made once, then shown again";
    EXPECT_TRUE(made->isVisible());
    // Counted by object name over the application's windows, so a second window left beside the
    // reused one would show up as 2.
    EXPECT_EQ(windowsNamed(QStringLiteral("launchpadOverlay")), 1);
}

// The launchpad covers exactly one monitor: the one under the pointer, else the dock's.
TEST_F(LaunchpadWindow, ItCoversTheWholeScreenUnderThePointerElseTheDocks)
{
    // Two screens side by side, the second taller, with a bar along its top.
    desktop = SimDesktopBuilder()
                  .screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 })
                  .screen(Rect { 1440, 0, 1920, 1080 }, Rect { 1440, 0, 1920, 1055 })
                  .installedApp("com.apple.Safari", "Safari")
                  .install();
    auto controller = makeController(fades.fader());
    // Qt's space: y down from the first screen's top, which the second's stands 180 above.
    const QRect second(1440, 900 - 1080, 1920, 1080);
    // The pointer is given in the desktop's space, where y runs up: x 2000 lies in the second
    // screen (1440 to 3360), x 300 in the first (0 to 1440), and x -500 left of both.
    struct Case {
        const char* what;
        Point pointer;
        int dockOn; // the screen the dock stands on
        QRect covered;
    };
    // In the first two rows the dock stands on the screen the pointer is not on, so the pointer's
    // precedence shows. In the third the pointer is on no screen and the dock decides.
    for (const Case& c : { Case { "under the pointer on the second", { 2000, 500 }, 0, second },
             Case { "under the pointer on the first", { 300, 300 }, 1, firstScreen() },
             Case { "the pointer on neither: the dock's", { -500, 300 }, 1, second } }) {
        // Pointer and dock are moved while the launchpad is dismissed, so the presentation that
        // follows has to choose the screen afresh.
        desktop->pointer().moveTo(c.pointer);
        dockScreen = desktop->screens().at(c.dockOn);
        runUntilIdle();
        present(true);
        EXPECT_EQ(controller->window()->geometry(), c.covered) << c.what;
        // flipped(900) turns a y-up frame into Qt's space around the first screen's height: the
        // second screen, from 0 to 1080, gets its top at 900 - 1080 = -180.
        EXPECT_EQ(controller->anchoredScreen()->frame.flipped(900).toQt().toRect(), c.covered) << c.what;
        present(false);
        // Ends the fade-out so that the next row starts from a hidden window.
        fades.finish(fades.started.size() - 1);
    }
}

// A fade-out that was overtaken by a new presentation may still complete. Its completion must then
// do nothing, or it would hide a window the user has just reopened.
TEST_F(LaunchpadWindow, AStaleFadeOutLeavesAShownAgainWindowAlone)
{
    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    present(true);
    present(false);
    // Remembered now, because size() - 1 names a later fade once the next presentation has started
    // its own.
    const qsizetype staleFadeOut = fades.started.size() - 1;
    present(true); // shown again before the fade-out ended
    fades.finish(staleFadeOut);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(controller->keyMonitor().isInstalled());
    EXPECT_EQ(holds, 1);

    // The current fade-out still hides it.
    present(false);
    fades.finish(fades.started.size() - 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(controller->keyMonitor().isInstalled());
    EXPECT_EQ(holds, 0);
}

TEST_F(LaunchpadWindow, TheRealFadeEndsHidden)
{
    // With no fader given the fade runs in real time, so the results are polled with the QTRY
    // macros, which keep the event loop turning until the condition holds or time runs out.
    auto controller = makeController({});
    QQuickView& window = *controller->window();
    present(true);
    // Waits for the fade-in to finish, so the dismissal starts from full opacity and has a whole
    // fade to run.
    QTRY_COMPARE(window.opacity(), 1.0);
    present(false);
    QTRY_VERIFY(!window.isVisible());
    EXPECT_EQ(window.opacity(), 0.0);
    EXPECT_FALSE(controller->keyMonitor().isInstalled());
}

// Losing the activation dismisses the launchpad only after its own window has been active. The
// same inactive report is sent twice: the first comes before that and is ignored, the second comes
// after it and dismisses.
TEST_F(LaunchpadWindow, DismissedWhenPalvoStopsBeingActive)
{
    auto controller = makeController(fades.fader());
    present(true);
    // The window system reports late that a window closed before the launchpad opened
    // lost the activation: that is no click into another application.
    controller->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
    // The launchpad's window becomes active, then Palvo loses the activation.
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->window()->isActive());
    controller->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
    controller->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
    // The flag falls at once, but the dock's release follows with the queued work, so the queue is
    // drained before the counter is read.
    runUntilIdle();
    EXPECT_EQ(holds, 0);
}

TEST_F(LaunchpadWindow, KeysInTheWindowReachTheLaunchpad)
{
    // The entries stand in the order of the layout text, so the Right key below ends on the second
    // one, org.x.Mail.
    giveLaunchpadEntries("com.apple.Safari org.x.Mail", { { "com.apple.Safari", "Safari" }, { "org.x.Mail", "Mail" } });
    auto controller = makeController(fades.fader());
    present(true);
    QQuickView& window = *controller->window();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // sendEvent delivers before it returns, so the selection can be read on the next line without
    // waiting.
    QCoreApplication::sendEvent(&window, &right);
    EXPECT_EQ(controller->viewModel()->selectedEntryID(), QStringLiteral("app:org.x.Mail"));
    // Letters go to the search field, which has the focus.
    typeText(window, QStringLiteral("saf"));
    EXPECT_EQ(controller->viewModel()->searchText(), QStringLiteral("saf"));
    // "saf" matches one of the two names, so the selection has to leave the entry that was
    // filtered out.
    EXPECT_EQ(controller->viewModel()->selectedEntryID(), QStringLiteral("app:com.apple.Safari"));
    // A key sent to another window is not the launchpad's.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The same Escape goes first to the dock and then to the launchpad. Only the second may
    // dismiss: the key monitor has to look at the window a key was sent to.
    QCoreApplication::sendEvent(dock.get(), &escape);
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

// ---- Rendering ----

QStringList visibleCells(QQuickItem* root, const QRectF& area)
{
    // Collects the identifiers of the cells whose centre lies in the area, by a depth-first walk
    // from the root. Nothing below an invisible item is visited, so cells in a hidden branch are
    // not counted.
    QStringList cells;
    // A std::function, because the lambda calls itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->objectName().startsWith(QStringLiteral("cell:"))) {
            // The centre decides, in scene coordinates, so cells of a neighbouring page laid out
            // beside the screen are left out. mid(9) then cuts "cell:app:", so "cell:app:app.001"
            // becomes "app.001"; the helper is for pages that hold applications and no folders.
            const QRectF frame = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (area.contains(frame.center()))
                cells.append(item->objectName().mid(9));
            return;
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    // Sorted, so the result does not depend on the order in which the scene keeps its children.
    cells.sort();
    return cells;
}

TEST_F(LaunchpadWindow, RendersAPageAndASearch)
{
    const auto apps = numberedApps(40);
    giveLaunchpadEntries(qPrintable(layoutOf(apps)), apps);
    // Icons already cached draw at once.
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    // The blue part, 0xe0, is what the grabbed picture is checked for further down.
    icon.fill(QColor(0x30, 0x80, 0xe0));
    for (const auto& app : apps)
        IconCacheService::shared().cache().setObject(IconCacheService::bundleKey(app.first), icon);

    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    window.setGeometry(0, 0, 1728, 1117);
    present(true);
    // Set a second time because presenting has just fitted the window to the simulated screen of
    // 1440 by 900.
    window.setGeometry(0, 0, 1728, 1117);
    QQuickItem* root = window.rootObject();
    ASSERT_TRUE(root);
    // The root item takes the view's size with a delay, and the grid's measures depend on it.
    QTRY_COMPARE(root->width(), 1728.0);
    LaunchpadOverlayViewModel& vm = *controller->viewModel();
    // 7 columns by 5 rows make 35 cells a page, so 40 applications fill the first page and leave 5
    // for a second. That is why dots and the next arrow must be there.
    ASSERT_EQ(vm.columnCount(), 7);
    ASSERT_EQ(vm.rowCount(), 5);

    // The first page: 35 cells on screen, the first at the grid's top-left corner.
    const QRectF screen(0, 0, 1728, 1117);
    QTRY_COMPARE(visibleCells(root, screen).size(), 35);
    QQuickItem* first = findItem(root, QStringLiteral("cell:app:app.001"));
    ASSERT_TRUE(first);
    const QPointF corner = first->mapToScene(QPointF(0, 0));
    // The grid is centred across the window, so half of the width it leaves over lies to its left.
    EXPECT_NEAR(corner.x(), (1728 - vm.gridWidth()) / 2, 0.5);
    EXPECT_NEAR(corner.y(), LaunchpadChrome::contentTopInset, 0.5);
    // With 7 columns the eighth cell opens the second row, one cell side and one row spacing below
    // the first.
    QQuickItem* eighth = findItem(root, QStringLiteral("cell:app:app.008"));
    ASSERT_TRUE(eighth);
    EXPECT_NEAR(eighth->mapToScene(QPointF(0, 0)).y() - corner.y(), vm.cellSide() + vm.rowSpacing(), 0.5);
    EXPECT_TRUE(findItem(root, QStringLiteral("pageDots"))->isVisible());
    EXPECT_TRUE(findItem(root, QStringLiteral("nextPage"))->isVisible());
    // The icon must have reached full opacity before the grab, or its colour would be blended with
    // what lies behind it.
    QTRY_VERIFY(findItem(first, QStringLiteral("iconImage")) && findItem(first, QStringLiteral("iconImage"))->opacity() == 1.0);
    QImage picture = window.grabWindow();
    // The icon's colour at the centre of the first cell's icon.
    const QPoint iconCentre = (corner + QPointF(vm.cellSide() / 2, vm.iconSide() / 2)).toPoint();
    EXPECT_EQ(QColor(picture.pixel(iconCentre)).blue(), 0xe0);

    // A search: only the matches, on one page, without dots or arrows.
    typeText(window, QStringLiteral("Application 03"));
    QTRY_COMPARE(visibleCells(root, screen),
        (QStringList { "app.030", "app.031", "app.032", "app.033", "app.034", "app.035", "app.036", "app.037", "app.038", "app.039" }));
    EXPECT_FALSE(findItem(root, QStringLiteral("pageDots"))->isVisible());
    EXPECT_FALSE(findItem(root, QStringLiteral("nextPage"))->isVisible());
    EXPECT_TRUE(findItem(root, QStringLiteral("clearButton"))->isVisible());
    EXPECT_FALSE(findItem(root, QStringLiteral("searchPlaceholder"))->isVisible());

    // A click on a card opens the application; the launchpad goes away.
    QQuickItem* match = findItem(root, QStringLiteral("cell:app:app.031"));
    ASSERT_TRUE(match);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, match->mapToScene(QPointF(vm.cellSide() / 2, vm.iconSide() / 2)).toPoint());
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

TEST_F(LaunchpadWindow, ThePageInViewSurvivesARescanAndFollowsTheDots)
{
    // 70 applications fill exactly two pages of 35, so a single further one is enough to need a
    // third.
    const auto apps = numberedApps(70);
    giveLaunchpadEntries(qPrintable(layoutOf(apps)), apps);
    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    present(true);
    // Comes after present(), which fits the window to the screen. The page count checked below
    // depends on this size.
    window.setGeometry(0, 0, 1728, 1117);
    QTRY_COMPARE(window.rootObject()->width(), 1728.0);
    LaunchpadOverlayViewModel& vm = *controller->viewModel();
    ASSERT_EQ(vm.pageCount(), 2);
    auto* pages = qobject_cast<QQuickItem*>(findItem(window.rootObject(), QStringLiteral("pages")));
    ASSERT_TRUE(pages);

    // A click on the second dot.
    QQuickItem* dots = findItem(window.rootObject(), QStringLiteral("pageDots"));
    ASSERT_TRUE(dots && dots->isVisible());
    // 23 + 10 + 11.5 = 44.5 steps over the first dot's 23 points and the gap of 10 to the middle
    // of the second dot.
    const QPointF second = dots->mapToScene(QPointF(23 + 10 + 11.5, 11.5));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, second.toPoint());
    EXPECT_EQ(vm.currentPageIndex(), 1);
    QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);

    // A rescan with one more application makes a third page: the second stays in view.
    auto more = apps;
    more.append({ QStringLiteral("app.zzz"), QStringLiteral("Zed") });
    giveLaunchpadEntries(qPrintable(layoutOf(more)), more);
    ASSERT_EQ(vm.pageCount(), 3);
    // Lets the view take in the changed model first. A view that jumped back to its first page
    // while doing so would be caught by the two checks that follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.currentPageIndex(), 1);
    QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
    // Pages count from 0, so 2 is the third page, where the added application is the only cell.
    vm.goToPage(2);
    QTRY_VERIFY(findItem(window.rootObject(), QStringLiteral("cell:app:app.zzz")));

    // The previous arrow goes back one page.
    QQuickItem* previous = findItem(window.rootObject(), QStringLiteral("previousPage"));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, previous->mapToScene(QPointF(22, 22)).toPoint());
    EXPECT_EQ(vm.currentPageIndex(), 1);
    QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
}

TEST_F(LaunchpadWindow, ClicksOnEmptySpaceDismissButNotOnTheSearchCapsule)
{
    // A single entry takes up one cell in the first row, which leaves the point below the grid
    // empty.
    giveLaunchpadEntries("com.apple.Safari", { { "com.apple.Safari", "Safari" } });
    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    window.setGeometry(0, 0, 1440, 900);
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    struct Case {
        const char* where;
        QPoint point;
        bool dismisses;
    };
    const Case cases[] = {
        { "search capsule", QPoint(720, 88), false },
        { "top band beside the capsule", QPoint(200, 60), true },
        { "between cells, below the grid", QPoint(720, 700), true },
        { "bottom band", QPoint(720, 890), true },
    };
    // A row may have dismissed the launchpad, so each one presents it again. No fade-out is
    // finished here: the next presentation takes over from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        present(true);
        window.setGeometry(0, 0, 1440, 900);
        QTRY_COMPARE(window.rootObject()->height(), 900.0);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, c.point);
        EXPECT_EQ(overlay.isPresented().get(), !c.dismisses);
    }
}

} // namespace

TEST_F(LaunchpadWindow, APressMovingSixPointsDragsTheCardAndAShorterOneClicks)
{
    // Four cards fit in the first row of 7, so the drag below runs along one row.
    const auto apps = numberedApps(4);
    giveLaunchpadEntries(qPrintable(layoutOf(apps)), apps);
    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    window.setGeometry(0, 0, 1728, 1117);
    present(true);
    window.setGeometry(0, 0, 1728, 1117);
    QQuickItem* root = window.rootObject();
    ASSERT_TRUE(root);
    QTRY_COMPARE(root->width(), 1728.0);
    LaunchpadOverlayViewModel& vm = *controller->viewModel();
    QQuickItem* second = nullptr;
    // The assignment sits inside the polled condition, so the lookup is repeated until the cell
    // exists.
    QTRY_VERIFY((second = findItem(root, QStringLiteral("cell:app:app.002"))));

    // The frames the drag computes are where the view lays the cells out.
    const QHash<QString, Rect> frames = vm.cellFrames();
    const QPointF laidOut = second->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(frames.value("app:app.002").x(), laidOut.x(), 0.5);
    EXPECT_NEAR(frames.value("app:app.002").y(), laidOut.y(), 0.5);

    // Card 1 dragged into the right quarter of card 3, in steps as a hand moves it.
    const Rect first = frames.value("app:app.001");
    const Rect third = frames.value("app:app.003");
    // Starts at the centre of card 1 and ends 4 points inside the right edge of card 3. Dropping
    // there puts the card behind card 3 and not into a folder with it.
    const QPoint from(int(first.midX()), int(first.midY()));
    const QPoint to(int(third.maxX() - 4), int(third.midY()));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    // Multiplies before dividing, so rounding does not add up over the steps and the tenth lands
    // exactly on the target. The drag begins once the pointer is six points away from the press.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&window, from + (to - from) * step / 10);
    EXPECT_EQ(vm.draggedItemIDText(), "app:app.001");
    EXPECT_TRUE(findItem(root, QStringLiteral("dragImage"))) << "the floating card follows the pointer";
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to);
    runUntilIdle();
    EXPECT_EQ(textOf(LaunchpadLayoutService::shared().layout()), QStringLiteral("app.002 app.003 app.001 app.004"));
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get()) << "a drag does not open the card";

    // Three points of movement is still a click: the application opens.
    const QPoint press(int(third.midX()), int(third.midY()));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(&window, press + QPoint(3, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, press + QPoint(3, 0));
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

TEST_F(LaunchpadWindow, AnOpenedFolderLaysItsCellsWhereTheDragLooksForThem)
{
    // The layout text puts "a" first, then a folder with the id F1, named Games, that holds b, c
    // and d.
    giveLaunchpadEntries("a F1:Games=b,c,d", { { "a", "Atlas" }, { "b", "Books" }, { "c", "Chess" }, { "d", "Dice" } });
    auto controller = makeController(fades.fader());
    QQuickView& window = *controller->window();
    window.setGeometry(0, 0, 1728, 1117);
    present(true);
    window.setGeometry(0, 0, 1728, 1117);
    QQuickItem* root = window.rootObject();
    QTRY_COMPARE(root->width(), 1728.0);
    LaunchpadOverlayViewModel& vm = *controller->viewModel();
    vm.openEntry("folder:virtual:F1");
    QQuickItem* card = nullptr;
    QQuickItem* cell = nullptr;
    QTRY_VERIFY((card = findItem(root, "openedFolderCard")) && (cell = findItem(root, "folderCell:c")));
    // Waits until the folder has faded in completely before its cells are measured.
    QTRY_COMPARE(findItem(root, "openedFolder")->opacity(), 1.0);
    // The computed frames are relative to the folder's card, so the cell is mapped to the card and
    // not to the scene.
    const QPointF inCard = cell->mapToItem(card, QPointF(0, 0));
    const Rect frame = vm.openedFolderCellFrames().value("c");
    EXPECT_NEAR(inCard.x(), frame.x(), 0.5);
    EXPECT_NEAR(inCard.y(), frame.y(), 0.5);
    EXPECT_EQ(qobject_cast<QQuickItem*>(findItem(root, "openedFolderTitle"))->property("text").toString(), "Games");

    // A click beside the card closes the folder.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 1100));
    QTRY_VERIFY(vm.openedFolder().isEmpty());
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
}

// The options menu's "Launchpad Settings…" shows the inspector, and hides it the second time.
TEST_F(LaunchpadWindow, LaunchpadSettingsInTheOptionsMenuTogglesTheInspector)
{
    auto controller = makeController(fades.fader());
    present(true);
    ASSERT_TRUE(controller->window()->rootObject());
    // Found through the QObject tree, since a Qt Quick Controls menu is a popup object and not an
    // item in the scene.
    QObject* menu = controller->window()->rootObject()->findChild<QObject*>(QStringLiteral("optionsMenu"));
    ASSERT_TRUE(menu);
    QQuickItem* settings = nullptr;
    // The item is looked up by its text, so its place in the menu may change. Entries without a
    // text property give an empty string and do not match.
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->property("text").toString() == QStringLiteral("Launchpad Settings…"))
            settings = item;
    }
    ASSERT_TRUE(settings);
    const LaunchpadInspectorService& inspector = LaunchpadInspectorService::shared();
    // The inspector has to start hidden, or the two toggles below would be read the wrong way
    // round.
    ASSERT_FALSE(inspector.isPresented().get());
    // Emits the item's signal by name, which runs its handler without opening the menu.
    QMetaObject::invokeMethod(settings, "triggered");
    EXPECT_TRUE(inspector.isPresented().get());
    QMetaObject::invokeMethod(settings, "triggered");
    EXPECT_FALSE(inspector.isPresented().get());
}
