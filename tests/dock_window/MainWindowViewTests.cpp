#include "app/services/PermissionsService.h"
#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/PointerMovePacing.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TileViewModel.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestThemes.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "workspace/DockWindowGeometry.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using palvo::test::advance;
using palvo::test::findItem;
using palvo::test::runUntilIdle;

namespace {

Tile app(const QString& id, const QString& bundle) { return Tile { id, AppTile { bundle, bundle.section('.', -1), std::nullopt } }; }

// Three pinned applications, the trailing divider and the Trash, as a tile store lists them.
struct StoreTiles {
    QList<Tile> tiles { app("pinned:A", "com.example.A"), app("pinned:B", "com.example.B"), app("pinned:C", "com.example.C"),
        Tile { kTrailingDividerID, TileContent::divider() }, Tile { "trailing:trash", TileContent::trash() } };
    QList<Tile> pinned { tiles[0], tiles[1], tiles[2] };
    QList<Tile> trailing { tiles[4] };

    void show() const { DockTileFeed::shared().setStoreTiles(tiles, pinned, trailing); }
};

class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().app("com.example.A", "A").installedApp("com.example.B", "B").installedApp("com.example.L", "L").install();
        PermissionsService::shared();
        DockSettingsService::shared().tileSize.set(48);
        DockSettingsService::shared().largeSize.set(96);
        StoreTiles().show();
        window = std::make_unique<MainWindow>();
        runUntilIdle();
    }
    void TearDown() override
    {
        window.reset();
        runUntilIdle();
    }

    // Searches the item tree (delegates are items of the view, not QObject children).
    QQuickItem* item(const QString& name) const { return findItem(window->rootObject(), name); }
    static QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    // The pointer enters the window at `point`, and the magnification ramps up there.
    void enterAndMagnify(QPointF point)
    {
        QEnterEvent enter(point, point, window->mapToGlobal(point));
        QCoreApplication::sendEvent(window.get(), &enter);
        movePointer(point);
        advance(0.3); // the strength ramp
        runUntilIdle();
    }

    // The pointer leaves the window, and the magnified tiles shrink back.
    void leaveAndSettle()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window.get(), &leave);
        advance(0.3);
        runUntilIdle();
        advance(0.3);
        runUntilIdle();
    }

    // The chrome, down to the screen edge below its inset: the shape of a dock at rest.
    QRegion chromeShape() const
    {
        const Rect host = window->viewModel()->hostArea();
        QRect chrome = window->viewModel()->chromeArea().offsetBy(host.x(), host.y()).toQt().toAlignedRect();
        chrome.setBottom(int(window->dockFrame().height()) - 1);
        return QRegion(chrome);
    }

    void movePointer(QPointF point)
    {
        QMouseEvent move(QEvent::MouseMove, point, window->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
    }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
};

QStringList rowsOf(const TileContainerViewModel& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), TileContainerViewModel::TileIdRole).toString();
    return ids;
}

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
    enterAndMagnify(pointer);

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

// A tile's icon is loaded for the largest size the tile is drawn at: magnified, a larger
// picture; at rest, a smaller one (a large picture drawn small costs time and detail).
TEST_F(MainWindowViewTest, IconsAreLoadedForTheLargestSizeTheirTilesAreDrawnAt)
{
    auto icon = [this] { return findItem(item("tile:pinned:B"), "icon"); };
    auto check = [&](const char* when) {
        QQuickItem* image = icon();
        EXPECT_NE(image, nullptr) << when;
        if (!image)
            return 0;
        const int loaded = image->property("sourceSize").toSize().width();
        const double drawn = sceneRect(item("tile:pinned:B")).width();
        EXPECT_GE(loaded, drawn) << when;
        EXPECT_LE(loaded, 2.5 * drawn) << when;
        return loaded;
    };
    DockSettingsService::shared().magnification.set(false);
    runUntilIdle();
    const int atRest = check("at rest");

    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    QQuickItem* middle = item("tile:pinned:B");
    const QRectF before = sceneRect(middle);
    const QPointF pointer(before.center().x(), before.bottom() - 10);
    enterAndMagnify(pointer);
    ASSERT_DOUBLE_EQ(sceneRect(middle).width(), 96);
    EXPECT_GT(check("magnified"), atRest);
}

TEST_F(MainWindowViewTest, TilesKeepTheirSizeWhileTheDockIsEdited)
{
    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    QQuickItem* middle = item("tile:pinned:B");
    ASSERT_NE(middle, nullptr);
    const QPointF pointer(sceneRect(middle).center().x(), sceneRect(middle).bottom() - 10);
    enterAndMagnify(pointer);
    ASSERT_DOUBLE_EQ(sceneRect(middle).width(), 96);

    TileDockEditing::shared().setEditModeActive(true);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(sceneRect(middle).width(), 48);
    EXPECT_EQ(DockChromeMetricsService::shared().alongAxisGrowth().get(), 0);
}

TEST_F(MainWindowViewTest, OnlyTheChromeTakesThePointerUnlessTilesAreMagnified)
{
    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    advance(0.3); // the chrome settles at its new place
    runUntilIdle();
    // The window spans the screen's width with room above the chrome; the clear parts
    // leave the pointer to the windows behind.
    EXPECT_EQ(window->inputRegion(), chromeShape());
    EXPECT_FALSE(window->inputRegion().contains(QPoint(5, window->height() - 5)));
    EXPECT_FALSE(window->inputRegion().contains(QPoint(window->width() / 2, 5)));

    // Magnified tiles grow out of the chrome: the window is drawn and takes the pointer
    // across its whole thickness, along the chrome and past its ends. The pointer comes
    // in at the dock's start, where the tiles grow least.
    const QStringList tiles { "tile:pinned:A", "tile:pinned:B", "tile:pinned:C", "tile:trailing:trash" };
    const double first = sceneRect(item(tiles.first())).left();
    const double last = sceneRect(item(tiles.last())).right();
    const QPointF pointer(first - 20, sceneRect(item(tiles.first())).bottom() - 10);
    enterAndMagnify(pointer);
    const QRegion magnified = window->inputRegion();
    ASSERT_EQ(magnified.rectCount(), 1);
    const QRect band = magnified.boundingRect();
    const Rect frame = window->dockFrame();
    EXPECT_EQ(band.top(), 0);
    EXPECT_EQ(band.bottom(), int(frame.height()) - 1);
    EXPECT_GT(band.left(), 0) << "the window's far ends are left to the windows behind";
    EXPECT_LT(band.right(), int(frame.width()) - 1);

    // Along the dock, wherever the pointer magnifies: the same shape (the window is not
    // shaped again at every frame), and every tile drawn inside it.
    for (double x = first - 20; x <= last + 20; x += 6) {
        movePointer(QPointF(x, pointer.y()));
        advance(0.05);
        runUntilIdle();
        EXPECT_EQ(window->inputRegion(), magnified) << x;
        for (const QString& tile : tiles)
            EXPECT_TRUE(band.contains(sceneRect(item(tile)).toAlignedRect())) << tile.toStdString() << " at " << x;
    }
    // At the shape's ends the dock is at rest, so that the pointer leaving it there
    // changes nothing it shows.
    for (const int x : { band.left(), band.right() }) {
        movePointer(QPointF(x, pointer.y()));
        advance(0.1);
        runUntilIdle();
        for (const QString& tile : tiles)
            EXPECT_DOUBLE_EQ(sceneRect(item(tile)).width(), 48) << tile.toStdString() << " at " << x;
    }

    // Once they shrank back, only the chrome again.
    leaveAndSettle();
    EXPECT_EQ(window->inputRegion(), chromeShape());

    // A hidden dock takes the pointer on the strip it leaves on screen.
    window->setVisibilityState(MainWindow::VisibilityState::hidden, false);
    runUntilIdle();
    EXPECT_TRUE(window->inputRegion().isEmpty());
}

TEST_F(MainWindowViewTest, TheWindowTakesItsShapeOnlyOnceTheOpenMenuHasClosed)
{
    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    const QRectF middle = sceneRect(item("tile:pinned:B"));
    // How the menu goes away: hidden, or deleted while still shown.
    for (const bool deleted : { false, true }) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        enterAndMagnify(QPointF(middle.center().x(), middle.bottom() - 10));
        const QRegion magnified = window->inputRegion();
        ASSERT_NE(magnified, chromeShape());
        // The pointer goes to a menu: the tiles shrink back while it is open.
        auto menu = std::make_unique<QWindow>();
        menu->setFlags(Qt::Popup);
        menu->resize(120, 160);
        menu->show();
        leaveAndSettle();
        ASSERT_EQ(DockMagnificationService::shared().strength(), 0);
        EXPECT_EQ(window->inputRegion(), magnified) << "the magnified shape is kept while the menu is open";

        if (deleted)
            menu.reset();
        else
            menu->hide();
        runUntilIdle();
        EXPECT_EQ(window->inputRegion(), chromeShape()) << "the chrome's shape once the menu closed";
    }
}

// The pointer shapes the tiles only of a dock that magnifies; over one that does not, its
// moves lay nothing out again.
TEST_F(MainWindowViewTest, PointerMovesLayTheTilesOutOnlyWhenTheDockMagnifies)
{
    TileContainerViewModel& model = *window->containerModel();
    for (const bool magnifies : { false, true }) {
        SCOPED_TRACE(magnifies ? "magnifying" : "not magnifying");
        DockSettingsService::shared().magnification.set(magnifies);
        runUntilIdle();
        const QRectF middle = sceneRect(item("tile:pinned:B"));
        enterAndMagnify(QPointF(middle.center().x(), middle.bottom() - 10));
        const int passes = model.layoutPassCount();
        for (int step = 1; step <= 4; ++step) {
            movePointer(QPointF(middle.center().x() + 3 * step, middle.bottom() - 10));
            advance(0.05); // a frame's pacing of the pointer
            runUntilIdle();
        }
        if (magnifies)
            EXPECT_GE(model.layoutPassCount(), passes + 4) << "each move places the magnified tiles";
        else
            EXPECT_EQ(model.layoutPassCount(), passes);
        EXPECT_EQ(sceneRect(item("tile:pinned:B")).width() > middle.width(), magnifies);
        leaveAndSettle();
    }
}

TEST_F(MainWindowViewTest, AMagnifiedMovePlacesTheMovedTilesWithoutReportingRows)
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

    // Each tile's item stands at its row's frame, and its view model has the row's sizes:
    // the tiles that are not, described.
    auto misplaced = [&] {
        QStringList found;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString id = model.data(model.index(row), TileContainerViewModel::TileIdRole).toString();
            QQuickItem* tile = item("tile:" + id);
            auto* viewModel = tile ? tile->property("viewModel").value<TileViewModel*>() : nullptr;
            const QRectF frame = model.data(model.index(row), TileContainerViewModel::FrameRole).toRectF();
            const double renderedSize = model.data(model.index(row), TileContainerViewModel::RenderedSizeRole).toDouble();
            if (!viewModel || QRectF(tile->position(), tile->size()) != frame || viewModel->frameSize() != frame.size()
                || viewModel->renderedTileSizeValue() != renderedSize)
                found << id;
        }
        return found;
    };
    EXPECT_EQ(misplaced(), QStringList()) << "magnified";

    // A move of the pointer moves the tiles; the rows are not reported through the model.
    // The chrome's new length is announced without its look or the hosting area.
    const QRectF before = QRectF(item("tile:pinned:A")->position(), item("tile:pinned:A")->size());
    const QRectF chromeBefore = window->viewModel()->chromeRect();
    int chromeMoves = 0;
    int lookChanges = 0;
    int hostMoves = 0;
    QObject counting;
    QObject::connect(window->viewModel(), &MainWindowViewModel::chromeRectChanged, &counting, [&] { ++chromeMoves; });
    QObject::connect(window->viewModel(), &MainWindowViewModel::changed, &counting, [&] { ++lookChanges; });
    QObject::connect(window->viewModel(), &MainWindowViewModel::hostRectChanged, &counting, [&] { ++hostMoves; });
    int containerLayoutChanges = 0;
    QObject::connect(&model, &TileContainerViewModel::layoutChanged, &counting, [&] { ++containerLayoutChanges; });
    magnification.setPointerLocation(Point { first.center().x() + 12, 60 });
    model.update();
    runUntilIdle();
    EXPECT_NE(QRectF(item("tile:pinned:A")->position(), item("tile:pinned:A")->size()), before);
    EXPECT_EQ(misplaced(), QStringList()) << "moved";
    EXPECT_TRUE(changedRows.empty());
    EXPECT_NE(window->viewModel()->chromeRect(), chromeBefore);
    EXPECT_GE(chromeMoves, 1);
    EXPECT_EQ(lookChanges, 0);
    EXPECT_EQ(hostMoves, 0);
    EXPECT_EQ(containerLayoutChanges, 0) << "nothing the container's view binds to moved";

    // A changed tile list glides the kept tiles to their new places.
    StoreTiles store;
    store.tiles.removeAt(1);
    store.pinned.removeAt(1);
    store.show();
    runUntilIdle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return misplaced().isEmpty(); })) << misplaced().join(", ").toStdString();
}

TEST_F(MainWindowViewTest, ThePointersMovesReachTheSceneAtMostOnceAFrameTheNewestLast)
{
    TileContainerViewModel& model = *window->containerModel();
    const auto centre = [&](const char* id) { return sceneRect(item(QStringLiteral("tile:") + id)).center().toPoint(); };
    // The tiles entered, in order.
    QStringList entered;
    for (const char* id : { "pinned:A", "pinned:B", "pinned:C" }) {
        auto* tile = item(QStringLiteral("tile:") + id)->property("viewModel").value<TileViewModel*>();
        QObject::connect(tile, &TileViewModel::stateChanged, tile, [&entered, tile, id, was = false]() mutable {
            if (tile->isHovering() && !was)
                entered << QString::fromLatin1(id);
            was = tile->isHovering();
        });
    }

    QTest::mouseMove(window.get(), centre("pinned:A"));
    runUntilIdle();
    EXPECT_EQ(model.hoveredTileId(), "pinned:A") << "a move after a quiet moment goes through at once";

    // Two more moves within the same frame: the scene sees only the newest, at its end.
    QTest::mouseMove(window.get(), centre("pinned:B"));
    QTest::mouseMove(window.get(), centre("pinned:C"));
    runUntilIdle();
    EXPECT_EQ(model.hoveredTileId(), "pinned:A") << "waiting for the frame";
    advance(PointerMovePacing::restDelay);
    runUntilIdle();
    EXPECT_EQ(model.hoveredTileId(), "pinned:C") << "the pointer rests: the last move goes through";
    EXPECT_EQ(entered, QStringList({ "pinned:A", "pinned:C" })) << "the move over B was replaced";

    // A pointer still moving: the first move after the frame goes at once, for the waiting one.
    const double frame = PointerMovePacing::interval + 1e-6;
    advance(frame);
    QTest::mouseMove(window.get(), centre("pinned:A"));
    QTest::mouseMove(window.get(), centre("pinned:B"));
    advance(frame);
    QTest::mouseMove(window.get(), centre("pinned:C") + QPoint(1, 0));
    runUntilIdle();
    EXPECT_EQ(entered, QStringList({ "pinned:A", "pinned:C", "pinned:A", "pinned:C" })) << "the move over B was replaced";
    EXPECT_EQ(model.hoveredTileId(), "pinned:C");

    // Leaving the window lets the waiting move in first: the scene sees both, in order.
    QTest::mouseMove(window.get(), centre("pinned:B"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    runUntilIdle();
    EXPECT_EQ(entered, QStringList({ "pinned:A", "pinned:C", "pinned:A", "pinned:C", "pinned:B" }));
    EXPECT_EQ(model.hoveredTileId(), QString());
}

TEST_F(MainWindowViewTest, TheContainerHandsTheHoverToTheTileUnderThePointer)
{
    TileContainerViewModel& model = *window->containerModel();
    auto hovering = [&](const char* id) { return item(QStringLiteral("tile:") + id)->property("viewModel").value<TileViewModel*>()->isHovering(); };
    const QPointF a = sceneRect(item("tile:pinned:A")).center();
    // Near B's trailing side: tiles that move along the dock bring another under it.
    const QPointF b = sceneRect(item("tile:pinned:B")).center() + QPointF(sceneRect(item("tile:pinned:B")).width() / 2 - 3, 0);

    // A hover handler inside a tile (a widget's controls) still sees the pointer: the
    // container takes the hover after the tiles.
    QQmlComponent component(qmlEngine(window->rootObject()));
    component.setData("import QtQuick\nItem { property alias hovered: handler.hovered; HoverHandler { id: handler } }", QUrl());
    std::unique_ptr<QQuickItem> inner(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(inner) << component.errorString().toStdString();
    inner->setParentItem(item("tile:pinned:A"));
    inner->setSize(item("tile:pinned:A")->size());

    QTest::mouseMove(window.get(), a.toPoint());
    runUntilIdle();
    EXPECT_EQ(model.hoveredTileId(), "pinned:A");
    EXPECT_TRUE(hovering("pinned:A"));
    EXPECT_FALSE(hovering("pinned:B"));
    EXPECT_TRUE(inner->property("hovered").toBool());

    QTest::mouseMove(window.get(), b.toPoint());
    advance(PointerMovePacing::restDelay); // the scene takes a move a frame
    runUntilIdle();
    EXPECT_EQ(model.hoveredTileId(), "pinned:B");
    EXPECT_FALSE(hovering("pinned:A")) << "left as the next one is entered";
    EXPECT_TRUE(hovering("pinned:B"));
    EXPECT_FALSE(inner->property("hovered").toBool());
    inner.reset();

    // The pointer at rest while the tiles move under it (larger tiles): the tile that comes
    // under the pointer takes the hover, and only it.
    DockSettingsService::shared().tileSize.set(64);
    runUntilIdle();
    const QString under = model.hoveredTileId();
    ASSERT_FALSE(under.isEmpty());
    EXPECT_NE(under, "pinned:B") << "the tiles moved";
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString id = model.data(model.index(row), TileContainerViewModel::TileIdRole).toString();
        EXPECT_EQ(hovering(id.toUtf8().constData()), sceneRect(item("tile:" + id)).contains(b)) << id.toStdString();
    }

    // Leaving the window leaves the tile.
    const QString last = model.hoveredTileId();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    runUntilIdle();
    EXPECT_TRUE(model.hoveredTileId().isEmpty());
    EXPECT_FALSE(hovering(last.toUtf8().constData()));
}

TEST_F(MainWindowViewTest, PositionsFollowATileListChange)
{
    StoreTiles store;
    store.tiles.removeAt(1);
    store.pinned.removeAt(1);
    store.show();
    runUntilIdle();
    EXPECT_EQ(item("tile:pinned:B"), nullptr);
    EXPECT_EQ(DockLayoutService::shared().chromeSize().get().width, 16 + 3 * 48 + 24);
    EXPECT_EQ(window->containerModel()->rowCount(), 4);
}

TEST_F(MainWindowViewTest, TheThemesInsertionsShowAtTheirAnchorsAndTheChromeMeasuresThem)
{
    const double plain = 16 + 4 * 48 + 24;
    // A spacer after the first application and a divider before the Trash.
    test::activateThemeWithLayout(ThemeLayout { std::vector { test::insertion("spacer", QString("pinned:A")),
        test::insertion("divider", std::nullopt, QString("trailing:trash")) } });
    runUntilIdle();

    // Where the container puts the tiles (kept ones glide there, new ones fade in), in
    // the window's coordinates.
    TileContainerViewModel& model = *window->containerModel();
    const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
    auto frame = [&](const QString& id) {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.data(model.index(row), TileContainerViewModel::TileIdRole).toString() == id)
                return Rect::fromQt(model.data(model.index(row), TileContainerViewModel::FrameRole).toRectF()).offsetBy(canvas.x(), canvas.y());
        ADD_FAILURE() << id.toStdString() << " is not shown";
        return Rect {};
    };
    EXPECT_EQ(rowsOf(model), (QStringList { "pinned:A", "theme:insert:0:spacer", "pinned:B", "pinned:C", kTrailingDividerID,
                                 "theme:insert:1:divider", "trailing:trash" }));
    EXPECT_DOUBLE_EQ(frame("theme:insert:0:spacer").x(), frame("pinned:A").maxX());
    EXPECT_DOUBLE_EQ(frame("theme:insert:0:spacer").width(), 48);
    EXPECT_DOUBLE_EQ(frame("pinned:B").x(), frame("theme:insert:0:spacer").maxX());
    EXPECT_DOUBLE_EQ(frame("theme:insert:1:divider").maxX(), frame("trailing:trash").x());
    EXPECT_DOUBLE_EQ(frame("theme:insert:1:divider").width(), 24);

    // The frame computation measures the same list: the chrome holds every tile.
    const double themed = plain + 48 + 24;
    EXPECT_EQ(DockLayoutService::shared().chromeSize().get().width, themed);
    const Rect chrome = window->viewModel()->chromeArea().offsetBy(window->viewModel()->hostArea().x(), window->viewModel()->hostArea().y());
    EXPECT_DOUBLE_EQ(chrome.width(), themed);
    EXPECT_DOUBLE_EQ(frame("pinned:A").x(), chrome.x() + 8);
    EXPECT_DOUBLE_EQ(frame("trailing:trash").maxX(), chrome.maxX() - 8);

    QQuickItem* spacer = item("tile:theme:insert:0:spacer");
    ASSERT_NE(spacer, nullptr);
    ASSERT_NE(item("tile:theme:insert:1:divider"), nullptr);
    // The inserted tiles are drawn by their own faces, from the list the container shows.
    auto* spacerModel = qvariant_cast<TileViewModel*>(spacer->property("viewModel"));
    ASSERT_NE(spacerModel, nullptr);
    EXPECT_EQ(spacerModel->faceKind(), "spacer");

    // Without the theme they go again.
    ThemeManager::shared().activeThemeID.set(std::nullopt);
    runUntilIdle();
    EXPECT_EQ(item("tile:theme:insert:0:spacer"), nullptr);
    EXPECT_EQ(DockLayoutService::shared().chromeSize().get().width, plain);
}

TEST_F(MainWindowViewTest, ALaunchKeepsTheShownTilesAndInsertsOne)
{
    // The tile store's list: B pinned, A running, the Trash.
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("com.example.B") });
    DockTileFeed::shared().followTileStore();
    runUntilIdle();
    advance(1);
    TileContainerViewModel& model = *window->containerModel();
    QHash<QString, QQuickItem*> before;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString id = model.data(model.index(row), TileContainerViewModel::TileIdRole).toString();
        before.insert(id, item("tile:" + id));
        ASSERT_NE(before.value(id), nullptr) << id.toStdString();
    }
    ASSERT_TRUE(before.contains(kRunningDividerID));
    QQuickItem* pinned = item("tile:pinned:app:com.example.B");
    ASSERT_NE(pinned, nullptr);
    auto* pinnedModel = qvariant_cast<TileViewModel*>(pinned->property("viewModel"));
    pinnedModel->handleHover(true);
    ASSERT_TRUE(pinnedModel->isTooltipPresented());

    int inserted = 0;
    int removed = 0;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    desktop->launch("com.example.L", false);
    runUntilIdle();

    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.rowCount(), before.size() + 1);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(item("tile:" + it.key()), it.value()) << it.key().toStdString() << " keeps its view";
    EXPECT_TRUE(pinnedModel->isTooltipPresented()) << "the hovered tile keeps its tooltip";
    QString added;
    for (int row = 0; row < model.rowCount(); ++row)
        if (const QString id = model.data(model.index(row), TileContainerViewModel::TileIdRole).toString(); !before.contains(id))
            added = id;
    EXPECT_TRUE(added.contains("com.example.L")) << added.toStdString();
    EXPECT_NE(item("tile:" + added), nullptr);
    // The tiles behind it move over the tile animation's time, then stop animating.
    EXPECT_TRUE(model.animatesTileChanges());
    advance(TileContainerViewModel::tileMutationAnimationDuration);
    EXPECT_FALSE(model.animatesTileChanges());

    // Quitting A (not the last one launched, which lingers) removes its tile only.
    ASSERT_TRUE(desktop->terminate(*desktop->pidOf("com.example.A")));
    runUntilIdle();
    EXPECT_EQ(removed, 1) << rowsOf(model).join(' ').toStdString();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(item("tile:running:com.example.A"), nullptr);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != "running:com.example.A") {
            EXPECT_EQ(item("tile:" + it.key()), it.value()) << it.key().toStdString() << " keeps its view";
        }
    }
    EXPECT_NE(item("tile:" + added), nullptr);
}

TEST_F(MainWindowViewTest, HiddenStatePushesTheWindowAcrossTheEdge)
{
    window->setVisibilityState(MainWindow::VisibilityState::hidden, false);
    EXPECT_EQ(window->dockFrame(), (Rect { 0, -68 + 2, 1440, 68 }));
    EXPECT_EQ(DockWindowGeometry::current()->visibilityState(), DockWindowGeometry::VisibilityState::hidden);
}

TEST_F(MainWindowViewTest, TheWindowNeverTakesTheFocusAndStaysAboveOthers)
{
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
}

TEST(MainWindowControllerTest, WithoutAWindowItOwnsNothing)
{
    MainWindowController controller(nullptr);
    EXPECT_EQ(controller.window(), nullptr);
    controller.showWindow(); // nothing to show
}
