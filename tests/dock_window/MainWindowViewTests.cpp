#include "app/services/PermissionsService.h"
#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "workspace/DockWindowGeometry.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;

namespace {

DockLayoutTile layoutTile(const QString& id, DockTileKind kind = DockTileKind::app, const QString& bundle = {})
{
    DockLayoutTile tile;
    tile.id = id;
    tile.kind = kind;
    tile.bundleIdentifier = bundle;
    return tile;
}

// Three pinned applications, the trailing divider and the Trash.
DockTileSnapshot demoTiles()
{
    DockTileSnapshot snapshot;
    snapshot.tiles = { layoutTile("pinned:A", DockTileKind::app, "com.example.A"),
        layoutTile("pinned:B", DockTileKind::app, "com.example.B"), layoutTile("pinned:C", DockTileKind::app, "com.example.C"),
        layoutTile(kTrailingDividerID, DockTileKind::divider), layoutTile("trailing:trash", DockTileKind::trash) };
    snapshot.pinnedIDs = { "pinned:A", "pinned:B", "pinned:C" };
    snapshot.trailingIDs = { "trailing:trash" };
    return snapshot;
}

class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().app("com.example.A", "A").installedApp("com.example.B", "B").install();
        PermissionsService::shared();
        DockSettingsService::shared().tileSize.set(48);
        DockSettingsService::shared().largeSize.set(96);
        DockTileFeed::shared().setSnapshot(demoTiles());
        window = std::make_unique<MainWindow>();
        runUntilIdle();
    }
    void TearDown() override
    {
        window.reset();
        runUntilIdle();
    }

    // Searches the item tree (delegates are items of the view, not QObject children).
    QQuickItem* item(const QString& name) const { return find(window->rootObject(), name); }
    static QQuickItem* find(QQuickItem* from, const QString& name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    static QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    void movePointer(QPointF point)
    {
        QMouseEvent move(QEvent::MouseMove, point, window->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
    }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowViewTest, BottomDockStandsCentredOnTheScreenEdge)
{
    ASSERT_NE(window->rootObject(), nullptr);
    // Five tiles of 48 (the divider half of one) with the default padding of 8 and insets of 2.
    const double content = 16 + 4 * 48 + 24;
    EXPECT_EQ(window->dockFrame(), (Rect { 0, 0, 1440, 64 + 4 }));
    EXPECT_EQ(window->geometry(), QRect(0, 900 - 68, 1440, 68));
    EXPECT_TRUE(window->hasResolvedInitialFrame());
    EXPECT_EQ(window->opacity(), 1);
    EXPECT_EQ(DockLayoutService::shared().chromeSize().get(), (Size { content, 64 }));

    QQuickItem* chrome = item("chrome");
    ASSERT_NE(chrome, nullptr);
    EXPECT_EQ(sceneRect(chrome), QRectF((1440 - content) / 2, 2, content, 64));

    // The tiles lie on the chrome, centred, against its bottom edge.
    QQuickItem* first = item("tile:pinned:A");
    QQuickItem* trash = item("tile:trailing:trash");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(sceneRect(first), QRectF((1440 - content) / 2 + 8, 2, 48, 64));
    EXPECT_DOUBLE_EQ(sceneRect(trash).right(), sceneRect(chrome).right() - 8);
    QQuickItem* divider = item("tile:" + kTrailingDividerID);
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->width(), 24);

    // The dock announces its place to the rest of the program.
    ASSERT_NE(DockWindowGeometry::current(), nullptr);
    EXPECT_EQ(DockWindowGeometry::current()->frame(), window->dockFrame());
    EXPECT_EQ(DockWindowGeometry::current()->visibilityState(), DockWindowGeometry::VisibilityState::visible);
}

TEST_F(MainWindowViewTest, SideDocksFollowThePositionSetting)
{
    PalvoPreferences::shared().windowPosition.set(DockWindowPosition::right);
    runUntilIdle();
    const double content = 16 + 4 * 48 + 24;
    // The visible frame lies below the 25-point menu bar.
    EXPECT_EQ(window->dockFrame(), (Rect { 1440 - 68, 0, 68, 875 }));
    // The chrome animates to its new place; where it goes is the view model's.
    const Rect host = window->viewModel()->hostArea();
    EXPECT_EQ(host, (Rect { 2, 2, 64, 871 }));
    EXPECT_EQ(window->viewModel()->chromeArea(), (Rect { 0, (871 - content) / 2, 64, content }));
    EXPECT_TRUE(window->viewModel()->animatesChromeResize());
    QQuickItem* first = item("tile:pinned:A");
    EXPECT_EQ(sceneRect(first), QRectF(2, 2 + (871 - content) / 2 + 8, 64, 48));
    // On screen the chrome lies against the right edge, centred in the visible frame.
    EXPECT_EQ(window->chromeScreenFrame(), (Rect { 1440 - 64, 875 / 2.0 - content / 2, 64, content }));
}

TEST_F(MainWindowViewTest, PointerOverTheChromeMagnifiesWithoutRebuildingTheLayout)
{
    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    // The window keeps room above the chrome for the magnified tiles.
    EXPECT_EQ(window->dockFrame().height(), 64 + 48 + 4);
    TileContainerViewModel& model = *window->containerModel();
    const int builds = model.structureBuildCount();

    QQuickItem* middle = item("tile:pinned:B");
    ASSERT_NE(middle, nullptr);
    const QRectF before = sceneRect(middle);
    const QPointF pointer(before.center().x(), before.bottom() - 10);
    QEnterEvent enter(pointer, pointer, window->mapToGlobal(pointer));
    QCoreApplication::sendEvent(window.get(), &enter);
    movePointer(pointer);
    advance(0.3); // the strength ramp
    runUntilIdle();

    EXPECT_EQ(DockMagnificationService::shared().strength(), 1);
    const QRectF after = sceneRect(middle);
    EXPECT_DOUBLE_EQ(after.width(), 96);
    EXPECT_DOUBLE_EQ(after.height(), 64 + 48);
    EXPECT_DOUBLE_EQ(after.bottom(), before.bottom()); // grown up from the edge, not clipped
    EXPECT_GE(after.top(), 0);
    EXPECT_EQ(model.structureBuildCount(), builds);

    // The chrome lengthens by the growth at once (no animation under the pointer).
    const double growth = DockChromeMetricsService::shared().alongAxisGrowth().get();
    EXPECT_GT(growth, 48);
    EXPECT_NEAR(item("chrome")->width(), 16 + 4 * 48 + 24 + growth, 1e-6);
    EXPECT_FALSE(window->viewModel()->animatesChromeResize());
    // The window's size never changes while magnifying.
    EXPECT_EQ(window->dockFrame().height(), 64 + 48 + 4);

    // Above the chrome (inside the window) the magnification eases out.
    movePointer(QPointF(pointer.x(), 5));
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(DockMagnificationService::shared().strength(), 0);
    EXPECT_DOUBLE_EQ(sceneRect(middle).width(), 48);
}

TEST_F(MainWindowViewTest, OnlyTheRowsWhoseFramesMovedAreReported)
{
    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    TileContainerViewModel& model = *window->containerModel();
    std::vector<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row(); ++row)
            changedRows.push_back(row);
    });
    DockMagnificationService& magnification = DockMagnificationService::shared();
    const QRectF first = sceneRect(item("tile:pinned:A"));
    magnification.setPointerLocation(Point { first.center().x(), 60 });
    magnification.rampStrength(1);
    advance(0.3);
    runUntilIdle();

    changedRows.clear();
    model.update(); // nothing moved: nothing reported
    EXPECT_TRUE(changedRows.empty());

    // A move of the pointer reports the rows it moved, once each.
    magnification.setPointerLocation(Point { first.center().x() + 3, 60 });
    model.update();
    EXPECT_FALSE(changedRows.empty());
    std::vector<int> sorted = changedRows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(MainWindowViewTest, PositionsFollowATileListChange)
{
    DockTileSnapshot snapshot = demoTiles();
    snapshot.tiles.erase(snapshot.tiles.begin() + 1);
    snapshot.pinnedIDs.remove("pinned:B");
    DockTileFeed::shared().setSnapshot(snapshot);
    runUntilIdle();
    EXPECT_EQ(item("tile:pinned:B"), nullptr);
    EXPECT_EQ(DockLayoutService::shared().chromeSize().get().width, 16 + 3 * 48 + 24);
    EXPECT_EQ(window->containerModel()->rowCount(), 4);
}

TEST_F(MainWindowViewTest, HiddenStatePushesTheWindowAcrossTheEdge)
{
    window->setVisibilityState(MainWindow::VisibilityState::hidden, false);
    EXPECT_EQ(window->dockFrame(), (Rect { 0, -68 + 2, 1440, 68 }));
    EXPECT_EQ(DockWindowGeometry::current()->visibilityState(), DockWindowGeometry::VisibilityState::hidden);
}

TEST_F(MainWindowViewTest, WindowBehaviourFollowsTheSettings)
{
    EXPECT_EQ(window->collectionBehavior(), MainWindow::allSpacesCollectionBehavior);
    PalvoPreferences::shared().windowSpaceBehavior.set(DockWindowSpaceBehavior::activeSpace);
    runUntilIdle();
    EXPECT_EQ(window->collectionBehavior(), MainWindow::activeSpaceCollectionBehavior);

    EXPECT_FALSE(window->hasLocalPointerMonitor());
    PalvoPreferences::shared().windowDisplayTarget.set(DockWindowDisplayTarget::displayContainingPointer);
    runUntilIdle();
    EXPECT_TRUE(window->hasLocalPointerMonitor());
    EXPECT_TRUE(window->hasGlobalPointerMonitor()); // Accessibility is granted on the simulated desktop

    EXPECT_TRUE(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));

    window->beginInteraction();
    window->endInteraction();
    window->endInteraction();
    EXPECT_EQ(window->activeInteractionCount(), 0);
}

TEST(MainWindowControllerTest, WithoutAWindowItOwnsNothing)
{
    MainWindowController controller(nullptr);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(controller.overlayControllerCount(), 0);
    controller.showWindow(); // nothing to show
}
