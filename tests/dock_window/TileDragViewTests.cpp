#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragController.h"
#include "dock_window/TileDragKeyMonitor.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "tests/dock_model/TileStoreTestSupport.h"
#include "tests/support/DockWindowSupport.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using namespace palvo::test;

namespace {

// Counts the key presses that reach the object it watches.
class KeyWitness final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

const QString kDragA = QStringLiteral("pinned:app:com.example.A");
const QString kDragB = QStringLiteral("pinned:app:com.example.B");
const QString kC = QStringLiteral("pinned:app:com.example.C");
const QString kDragTrash = QStringLiteral("trailing:trash");

// The dock of the simulated desktop with pinned A, B and C and the Trash, in its window;
// the pointer presses, moves and releases on the window as the user's would.
class TileDragViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder()
                      .installedApp("com.example.A", "A")
                      .installedApp("com.example.B", "B")
                      .installedApp("com.example.C", "C")
                      .install();
        window = makePinnedDockWindow({ appItem("com.example.A"), appItem("com.example.B"), appItem("com.example.C") }, true);
    }
    void TearDown() override
    {
        window.reset();
        runUntilIdle();
        // The views the window let go of (and their running animations) go now, before
        // the next test's pointer events let Qt's own loop run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TileContainerViewModel& container() const { return *window->containerModel(); }
    TileDragController& drag() const { return *container().tileDrag(); }
    QStringList shownIDs() const { return shownTileIDs(container()); }
    Rect frameOf(const QString& id) const { return shownTileFrame(container(), id); }
    // A point of a shown tile: `along` of its length from its start, halfway across.
    QPoint at(const QString& id, double along = 0.5) const
    {
        const Rect frame = frameOf(id);
        return QPointF(frame.x() + frame.width() * along, frame.y() + frame.height() / 2).toPoint();
    }
    QQuickItem* item(const QString& name) const { return findItem(window->rootObject(), name); }

    void press(QPoint point)
    {
        pointer = point;
        QTest::mousePress(window.get(), Qt::LeftButton, {}, point);
        runUntilIdle();
    }
    // Moves in steps of at most 4 points, as a hand would.
    void moveTo(QPoint point)
    {
        while (pointer != point) {
            const QPoint step = point - pointer;
            pointer += QPoint(std::clamp(step.x(), -4, 4), std::clamp(step.y(), -4, 4));
            QTest::mouseMove(window.get(), pointer);
            runUntilIdle();
        }
    }
    void release()
    {
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, pointer);
        runUntilIdle();
    }
    // Whether the application took the press before the window saw it.
    bool sendKey(int key, Qt::KeyboardModifiers modifiers = {})
    {
        KeyWitness witness;
        window->installEventFilter(&witness);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(window.get(), &event);
        window->removeEventFilter(&witness);
        runUntilIdle();
        return witness.presses == 0;
    }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
    QPoint pointer;
};

} // namespace

// Under four points of travel a press stays a click; from four on it drags. Released at
// its starting place, the tile stays and nothing is stored.
TEST_F(TileDragViewTest, FourPointsOfTravelStartADrag)
{
    const QStringList before = pinnedItemIDs();
    press(at(kDragA));
    moveTo(at(kDragA) + QPoint(3, 0));
    EXPECT_FALSE(drag().isActive());
    moveTo(at(kDragA) + QPoint(6, 0));
    EXPECT_TRUE(drag().isActive());
    EXPECT_EQ(drag().state().draggedTileID, kDragA);
    moveTo(at(kDragA));
    release();
    EXPECT_FALSE(drag().isActive());
    EXPECT_EQ(pinnedItemIDs(), before);
}

// While a tile is dragged its place moves along as a gap (the tile drawn clear) and its
// floating copy follows the pointer; released, the order is stored.
TEST_F(TileDragViewTest, ADragReordersThroughTheGap)
{
    EXPECT_EQ(item(QStringLiteral("floatingTileView")), nullptr) << "no floating copy between drags";
    const QPoint start = at(kDragA);
    press(start);
    // Past C's middle, in its outer band (its middle would group).
    const QPoint target = at(kC, 0.92);
    moveTo(target);
    ASSERT_TRUE(drag().isActive());
    EXPECT_EQ(drag().state().pinnedDestinationIndex, 2);
    const QStringList shown = shownIDs();
    EXPECT_LT(shown.indexOf(kC), shown.indexOf(kDragA));

    QQuickItem* tile = item(QStringLiteral("tile:") + kDragA);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->opacity(), 0);
    EXPECT_EQ(item(QStringLiteral("tile:") + kDragB)->opacity(), 1);
    QQuickItem* floating = item(QStringLiteral("floatingTile"));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isVisible());
    const QPointF floatingCentre = floating->mapToScene(QPointF(floating->width() / 2, floating->height() / 2));
    EXPECT_NEAR(floatingCentre.x(), target.x(), 1.0) << "the floating tile follows the pointer along the dock";

    release();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.B", "app:com.example.C", "app:com.example.A" }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item(QStringLiteral("floatingTile")), nullptr) << "the floating copy goes with the drag";
    EXPECT_EQ(item(QStringLiteral("tile:") + kDragA)->opacity(), 1);
}

// Dropped on the Trash a pinned tile leaves the dock; dragged off the dock and released
// there, it stays.
TEST_F(TileDragViewTest, OnlyTheTrashRemoves)
{
    press(at(kDragB));
    moveTo(at(kDragB) + QPoint(0, -300));
    release();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.A", "app:com.example.B", "app:com.example.C" }));

    press(at(kDragB));
    moveTo(at(kDragTrash));
    EXPECT_EQ(drag().state().trashTargetTileID, kDragTrash);
    release();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.A", "app:com.example.C" }));
}

// Space over another application picks it up through the application's key monitor: it
// leaves its section, its icon stacks under the floating tile, and released on a third
// application all three are grouped. Space with Shift, or with no drag, is left alone.
TEST_F(TileDragViewTest, SpacePicksUpApplicationsThatAreGroupedTogether)
{
    EXPECT_FALSE(sendKey(Qt::Key_Space));
    press(at(kDragA));
    moveTo(at(kDragB));
    EXPECT_EQ(drag().state().pickupCandidateTileID, kDragB);
    EXPECT_FALSE(sendKey(Qt::Key_Space, Qt::ShiftModifier));
    EXPECT_TRUE(drag().state().additionalTileIDs.isEmpty());
    EXPECT_TRUE(sendKey(Qt::Key_Space));
    EXPECT_EQ(drag().state().additionalTileIDs, QStringList { kDragB });
    EXPECT_FALSE(shownIDs().contains(kDragB));
    EXPECT_EQ(drag().stackedIcons().size(), 1);
    EXPECT_NE(item(QStringLiteral("stackedIcon")), nullptr);
    EXPECT_FALSE(sendKey(Qt::Key_Escape));
    EXPECT_TRUE(drag().isActive()) << "Escape does not end a drag";

    // C closed up to where B stood, under the pointer: the release finds it there.
    moveTo(at(kC));
    release();
    const std::vector<PinnedTileItem>& items = PalvoPreferences::shared().pinnedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, PinnedTileItemKind::appFolder);
    EXPECT_EQ(items[0].folderBundleIdentifiers, (QStringList { "com.example.C", "com.example.A", "com.example.B" }));
}

// The dock takes the keyboard, and holds itself shown, while a drag lasts; both end with it.
TEST_F(TileDragViewTest, TheKeyboardAndTheDockAreHeldForTheDragOnly)
{
    QList<bool> grabs;
    drag().setWindowHooks({}, [&grabs](bool grab) { grabs.append(grab); });
    const int holdsBefore = window->activeInteractionCount();
    press(at(kDragA));
    moveTo(at(kDragA) + QPoint(12, 0));
    EXPECT_EQ(grabs, QList<bool> { true });
    EXPECT_EQ(window->activeInteractionCount(), holdsBefore + 1);
    moveTo(at(kDragA) + QPoint(30, 0));
    release();
    EXPECT_EQ(grabs, (QList<bool> { true, false }));
    EXPECT_EQ(window->activeInteractionCount(), holdsBefore);
}

// An application the pinned section holds twice keeps both places through a reorder:
// the store takes only the complete section.
TEST_F(TileDragViewTest, AnApplicationPinnedTwiceSurvivesAReorder)
{
    setPinned({ appItem("com.example.A"), appItem("com.example.B"), appItem("com.example.A"), appItem("com.example.C") });
    runUntilIdle();
    ASSERT_EQ(TileStore::shared().pinnedTiles().size(), 4);
    press(at(kC));
    moveTo(at(kDragA, 0.05));
    release();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.C", "app:com.example.A", "app:com.example.A", "app:com.example.B" }));
}

// The key monitor is installed once however often it is asked, and goes with its owner.
TEST(TileDragKeyMonitor, InstallsOnceAndGoesWithItsOwner)
{
    int calls = 0;
    auto monitor = std::make_unique<TileDragKeyMonitor>([&calls](const QKeyEvent&) {
        ++calls;
        return true;
    });
    monitor->installMonitor();
    monitor->installMonitor();
    QWindow window;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&window, &space);
    EXPECT_EQ(calls, 1);
    monitor.reset();
    QCoreApplication::sendEvent(&window, &space);
    EXPECT_EQ(calls, 1);
}

// The floating copy follows the pointer along the dock, past the chrome's ends: while a
// tile is dragged the window is not shaped to its chrome, and it is again once the drag
// ended.
TEST_F(TileDragViewTest, TheWholeWindowIsDrawnWhileATileIsDragged)
{
    const QRegion atRest = window->inputRegion();
    ASSERT_FALSE(atRest.isEmpty()) << "shaped to the chrome at rest";
    press(at(kDragA));
    moveTo(at(kDragA) + QPoint(8, 0));
    ASSERT_TRUE(drag().isActive());
    EXPECT_TRUE(window->inputRegion().isEmpty());
    moveTo(at(kDragA));
    release();
    EXPECT_FALSE(drag().isActive());
    EXPECT_EQ(window->inputRegion(), atRest);
}
