/*
 * Drives the presenters behind an app folder tile, the popover and the list menu, against a
 * simulated desktop with a stored folder of three applications. Requests go in through
 * presentPopover or presentMenu, and results are read back from the presenter's state, the counted
 * holds and the onClosed callback. Closing is partly deferred, so the tests drain the event queue
 * with runUntilIdle before they check the final state. Holds, drags and the open menu live in
 * shared services, so a test that opens something has to see it closed again.
 */
#include "tests/folders/AppFolderTestSupport.h"

#include "dock_editor/DockDragService.h"
#include "app_folders/AppFolderPopoverViewModel.h"
#include "app_folders/AppFolderPresenters.h"
#include "tests/support/QuickItems.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// One popover presenter together with what it acts on. Members are built in the order written, so
// the desktop and the hold recorder exist before the presenter and outlive it.
struct Presented {
    std::shared_ptr<SimDesktop> desktop = folderWorld();
    HoldRecorder holds;
    AppFolderPopoverPresenter presenter;
    // Counts onClosed calls, which tell the tile that the popover closed by itself. A call to
    // dismissPopover must not add to it.
    int closed = 0;

    // Builds a fresh request for the same tile each time, so two calls stand for a repeated
    // request. The callback captures this, so the Presented object has to stay where it is while a
    // request is in use.
    TileAppFolderSurfaces::Request request()
    {
        TileAppFolderSurfaces::Request r;
        r.tileID = kFolderTileID;
        r.folder = storedFolder();
        r.anchorFrame = Rect(600, 4, 64, 64);
        r.preferredEdge = RectEdge::maxY;
        r.onClosed = [this] { ++closed; };
        return r;
    }
};

// The item of that object name among the visual descendants.
} // namespace

TEST(AppFolderPresenters, AnchorRectanglesByEdge)
{
    // The anchor is a 1 by 1 rectangle centred along the chosen edge and lying just inside the
    // tile. For minX the y is 10 + 32 - 0.5 = 41.5; for maxX the x is 100 + 64 - 1 = 163.
    const Rect b(100, 10, 64, 64);
    EXPECT_EQ(AppFolderPopoverPresenter::anchorRect(b, RectEdge::minX), Rect(100, 41.5, 1, 1));
    EXPECT_EQ(AppFolderPopoverPresenter::anchorRect(b, RectEdge::minY), Rect(131.5, 10, 1, 1));
    EXPECT_EQ(AppFolderPopoverPresenter::anchorRect(b, RectEdge::maxX), Rect(163, 41.5, 1, 1));
    EXPECT_EQ(AppFolderPopoverPresenter::anchorRect(b, RectEdge::maxY), Rect(131.5, 73, 1, 1));

    // The popover opens beside the anchor, away from the dock, and stays on the screen.
    const Rect visible(0, 0, 1440, 875);
    // The popover is centred on the anchor, with a gap of 8 and whole coordinates. In the first
    // case y is 73 + 1 + 8 = 82 and x is 700.5 - 176 = 524.5, rounded to 525. For minX it lies on
    // the other side: 1366 - 8 - 352 = 1006. In the last case centring would give a negative x, so
    // it is moved to 4, a small margin from the screen edge.
    const Size size { 352, 194 };
    EXPECT_EQ(AppFolderPopoverPresenter::popoverFrame({ 700, 73, 1, 1 }, size, RectEdge::maxY, visible), Rect(525, 82, 352, 194));
    EXPECT_EQ(AppFolderPopoverPresenter::popoverFrame({ 73, 400, 1, 1 }, size, RectEdge::maxX, visible), Rect(82, 304, 352, 194));
    EXPECT_EQ(AppFolderPopoverPresenter::popoverFrame({ 1366, 400, 1, 1 }, size, RectEdge::minX, visible), Rect(1006, 304, 352, 194));
    EXPECT_EQ(AppFolderPopoverPresenter::popoverFrame({ 10, 73, 1, 1 }, size, RectEdge::maxY, visible), Rect(4, 82, 352, 194)) << "kept inside";
}

TEST(AppFolderPresenters, ThePopoverHoldsTheDockOnceAndAlwaysGivesItBack)
{
    Presented p;
    p.presenter.presentPopover(p.request());
    // The second request finds the popover shown and must not take a second hold, since a single
    // dismissal has to bring the active count back to 0.
    p.presenter.presentPopover(p.request());
    EXPECT_TRUE(p.presenter.isShown());
    EXPECT_EQ(p.holds.begins, 1);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 1);
    p.presenter.dismissPopover();
    p.presenter.dismissPopover();
    EXPECT_EQ(p.holds.ends, 1);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    EXPECT_FALSE(p.presenter.isShown());
    EXPECT_FALSE(p.presenter.hasClickMonitors());

    // Closed by the view (an application opened): the tile hears it once, later.
    p.presenter.presentPopover(p.request());
    p.presenter.viewModel()->openApp(0);
    // Still 0 for two reasons: the two dismissals above do not count as closing by itself, and the
    // callback for the opened application waits for a later turn of the event loop.
    EXPECT_EQ(p.closed, 0);
    runUntilIdle();
    EXPECT_EQ(p.closed, 1);
    EXPECT_FALSE(p.presenter.isShown());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    EXPECT_EQ(p.holds.begins, 2);
    EXPECT_EQ(p.holds.ends, 2);
}

TEST(AppFolderPresenters, AnOutsideClickClosesOnALaterTurn)
{
    Presented p;
    p.presenter.presentPopover(p.request());
    ASSERT_TRUE(p.presenter.hasClickMonitors());
    p.presenter.closeForOutsideClick();
    // The monitors go at once, so a further click cannot ask for a second close, while the window
    // stays until the queue is drained.
    EXPECT_FALSE(p.presenter.hasClickMonitors());
    EXPECT_TRUE(p.presenter.isShown());
    runUntilIdle();
    EXPECT_FALSE(p.presenter.isShown());
    EXPECT_EQ(p.closed, 1);
    EXPECT_FALSE(p.presenter.viewModel()->isPresented());
}

TEST(AppFolderPresenters, APopoverOpenedDuringADockDragClosesAfterItsEnd)
{
    Presented p;
    p.presenter.presentPopover(p.request());
    EXPECT_FALSE(p.presenter.isWatchingDragEnd()) << "no drag under way";
    p.presenter.dismissPopover();

    DockDragService& drags = DockDragService::shared();
    // The drag has to be under way before the popover is presented, because the presenter decides
    // at that moment whether to watch for its end.
    drags.setKind(DockDragService::DocumentDrag { { QUrl::fromLocalFile("/tmp/a.txt") } });
    p.presenter.presentPopover(p.request());
    EXPECT_TRUE(p.presenter.isWatchingDragEnd());
    drags.endDrag();
    runUntilIdle();
    EXPECT_TRUE(p.presenter.isShown()) << "0.1 s later";
    // Draining the queue does not move the simulated clock, so the delayed close becomes due only
    // after this step.
    advance(AppFolderPopoverPresenter::dragEndCloseDelay);
    runUntilIdle();
    EXPECT_FALSE(p.presenter.isShown());
    EXPECT_EQ(p.closed, 1);
}

TEST(AppFolderPresenters, ThePopoverViewShowsTheFolder)
{
    Presented p;
    p.presenter.presentPopover(p.request());
    // The view is given a turn of the event loop to load and lay out its items before they are
    // looked up.
    QCoreApplication::processEvents();
    QQuickItem* root = p.presenter.window()->rootObject();
    ASSERT_TRUE(root) << "the view loads";
    EXPECT_EQ(root->width(), 352);
    EXPECT_EQ(root->height(), 194);
    QQuickItem* title = findItem(root, "titleLabel");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), "Tools");
    for (const char* id : { "a", "b", "c" }) {
        QQuickItem* cell = findItem(root, QStringLiteral("cell:com.example.") + id);
        ASSERT_TRUE(cell) << id;
        EXPECT_EQ(cell->width(), 96);
    }
    // The middle cell is centred in the view: 128 + 96 / 2 = 176, half of 352.
    EXPECT_EQ(findItem(root, "cell:com.example.b")->x(), 128);
    EXPECT_EQ(p.presenter.window()->geometry().size(), QSize(352, 194));
}

// ---- The list menu ----

TEST(AppFolderPresenters, TheListMenuListsOpensAndRemoves)
{
    auto desktop = folderWorld();
    const QStringList outline = ContextAction::outline(AppFolderListMenuPresenter::makeMenu(kFolderTileID, storedFolder()));
    EXPECT_EQ(outline, (QStringList { "Alpha", "Beta", "Gamma", "---", "Open All", "---", "Remove from Folder >", "  Alpha", "  Beta", "  Gamma" }))
        << outline.join(" | ").toStdString();

    desktop->clearRequests();
    // The indexes used below count separators as entries: 0 to 2 are the applications, 3 a
    // separator, 4 Open All, 5 a separator and 6 the submenu.
    const QList<ContextAction> menu = AppFolderListMenuPresenter::makeMenu(kFolderTileID, storedFolder());
    menu[4].handler();
    runUntilIdle();
    const QString requests = desktop->requests().join("; ");
    // indexOf gives -1 for a missing text, so this comparison alone would pass if Alpha were never
    // opened. The next check rules that out.
    EXPECT_LT(requests.indexOf("Alpha.app"), requests.indexOf("Beta.app")) << requests.toStdString();
    EXPECT_GE(requests.indexOf("Alpha.app"), 0);

    menu[6].children[0].handler();
    runUntilIdle();
    EXPECT_EQ(storedMembers(), (QStringList { "b", "c" }));

    // Without members the separators and the submenu disappear too, leaving a single entry.
    EXPECT_EQ(ContextAction::outline(AppFolderListMenuPresenter::makeMenu(kFolderTileID, AppFolderTile {})), QStringList { "Open All" });
    EXPECT_EQ(AppFolderListMenuPresenter::menuIcon("com.example.a"), "bundle:com.example.a");
}

// The menu as it is shown: "Open All" can be chosen only when there is something to open.
TEST(AppFolderPresenters, OpenAllIsDisabledInAFolderWithoutApplications)
{
    auto desktop = folderWorld();
    const struct {
        const char* what;
        AppFolderTile folder;
        bool enabled;
    } cases[] = { { "three applications", storedFolder(), true }, { "no applications", AppFolderTile {}, false } };
    for (const auto& c : cases) {
        // The outline reads the same whether an entry is enabled or not, so the real QMenu has to
        // be built. The test owns it and frees it after each case.
        std::unique_ptr<QMenu> menu(ContextMenuPresenter::makeMenu(AppFolderListMenuPresenter::makeMenu(kFolderTileID, c.folder)));
        QAction* openAll = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Open All")
                openAll = action;
        ASSERT_TRUE(openAll) << c.what;
        EXPECT_EQ(openAll->isEnabled(), c.enabled) << c.what;
    }
}

TEST(AppFolderPresenters, ARepeatedListMenuRequestIsIgnored)
{
    auto desktop = folderWorld();
    AppFolderListMenuPresenter presenter;
    int closed = 0;
    TileAppFolderSurfaces::Request request;
    request.tileID = kFolderTileID;
    request.folder = storedFolder();
    request.anchorFrame = Rect(600, 4, 64, 64);
    request.onClosed = [&closed] { ++closed; };
    ASSERT_TRUE(presenter.presentMenu(request));
    QMenu* first = ContextMenuPresenter::shared().openMenu();
    ASSERT_TRUE(first);
    EXPECT_TRUE(presenter.isShowing());
    // A repeated request still answers true, as the menu is showing, but the same QMenu object
    // must remain open.
    EXPECT_TRUE(presenter.presentMenu(request));
    EXPECT_EQ(ContextMenuPresenter::shared().openMenu(), first);
    ContextMenuPresenter::shared().dismiss();
    // The presenter learns of the dismissal through the event loop, so both its state and the
    // callback are read after the queue is drained.
    QCoreApplication::processEvents();
    runUntilIdle();
    EXPECT_FALSE(presenter.isShowing());
    EXPECT_EQ(closed, 1);
}

TEST(AppFolderPresenters, APressInAnotherWindowClosesButOnTheFolderTileItIsTheTiles)
{
    Presented p;
    p.presenter.presentPopover(p.request());
    QWindow dock;
    // With the window at the origin, local and global positions are equal, so one point can serve
    // for both in the mouse events.
    dock.setGeometry(0, 0, 1440, 900);
    dock.show();
    // The tile at (600, 4) in the bottom-left space of a 1440 × 900 screen.
    const double top = 900 - 4 - 64;
    // The centre of the tile: x is 600 + 32, and y is 832 + 32 = 864 once measured from the top of
    // the screen.
    const QPointF onTile(632, top + 32);
    QMouseEvent pressOnTile(QEvent::MouseButtonPress, onTile, onTile, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dock, &pressOnTile);
    runUntilIdle();
    EXPECT_TRUE(p.presenter.isShown()) << "the tile's own click toggles it";

    const QPointF elsewhere(100, 100);
    QMouseEvent pressElsewhere(QEvent::MouseButtonPress, elsewhere, elsewhere, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dock, &pressElsewhere);
    runUntilIdle();
    EXPECT_FALSE(p.presenter.isShown());
    EXPECT_EQ(p.closed, 1);
}
