/*
 * Follows a context menu from a tree of ContextAction entries to the open QMenu, its place on
 * screen, the chosen entry and the release of the dock. The presenter and the interaction holds
 * are shared objects, so a HoldRecorder counts what a menu takes and gives back, and texts()
 * flattens a menu into lines that can be compared. The effects of a close or a choice arrive
 * partly through posted events, which processQtEvents() delivers before they are checked. Later
 * tests reach the same presenter through tile views, the dock's background and the more-actions
 * button, and the last one covers the About panel.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "dock_model/IconCacheService.h"
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/MoreActionsButtonModel.h"
#include "tiles/TileMenuNeighbours.h"
#include "tiles/menus/TileContextMenus.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The dock window's side of the holds: how often it was held and released.
struct HoldRecorder {
    int begins = 0;
    int ends = 0;
    HoldRecorder()
    {
        // Both callbacks capture this object's address, so they are valid only until the
        // destructor replaces them with empty ones.
        DockInteractionHolds::shared().connect([this](quint64) { ++begins; }, [this](quint64) { ++ends; });
    }
    // Holds still taken end after the test (when the presenter goes): they must not reach
    // a recorder that is gone.
    ~HoldRecorder() { DockInteractionHolds::shared().connect({}, {}); }
    // A copy would share the connection's end without owning it: its destructor would disconnect
    // the original, whose counts would then stand still.
    HoldRecorder(const HoldRecorder&) = delete;
    HoldRecorder& operator=(const HoldRecorder&) = delete;
};

void processQtEvents()
{
    QCoreApplication::processEvents();
    // With no event loop running around the test, processEvents() leaves deleteLater() requests
    // queued, so they are sent by hand. This comes second because an event handled by the first
    // call may itself ask for a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives one line per direct entry; the content of a submenu is not walked. Separators and submenus
// are told apart first, since they are plain QActions too and would otherwise fall through to the
// last branch. A checked, destructive "Erase" becomes "✓ Erase (destructive)".
QStringList texts(const QMenu* menu)
{
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            lines << "---";
        else if (action->menu())
            lines << action->text() + " >";
        else if (qobject_cast<QWidgetAction*>(action))
            lines << "[view]";
        else
            lines << QString(action->isChecked() ? "✓ " : "") + action->text()
                    + (action->property(ContextActionMenu::destructiveProperty).toBool() ? " (destructive)" : "");
    }
    return lines;
}

// Searches the direct entries only, so a nested submenu takes one call per level. The result is
// null when the title is absent or belongs to an entry without a submenu.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Fields not set here keep the defaults of Request, under which a shown menu holds the dock.
ContextMenuPresenter::Request request(QList<ContextAction> actions, QString owner = {}, std::function<void(bool)> changed = {})
{
    ContextMenuPresenter::Request r;
    r.actions = std::move(actions);
    r.anchor = QRect(200, 500, 48, 64);
    r.ownerTileID = std::move(owner);
    r.onPresentationChanged = std::move(changed);
    return r;
}

} // namespace

TEST(ContextMenuPresenter, AMenuIsBuiltFromTheTreeInOrder)
{
    TileWorld world;
    int chosen = 0;
    int provided = 0;
    // The lazy provider captures this by reference and reads it when called, so changing it
    // between two openings shows whether the submenu was built again or kept.
    QString state = "first";
    const QList<ContextAction> tree {
        ContextAction::makeAction("Plain", [&chosen] { ++chosen; }),
        ContextAction::makeAction("Checked", {}, {}, true),
        ContextAction::makeAction("Erase", {}, {}, true, true),
        ContextAction::makeDivider(),
        ContextAction::makeDivider(),
        ContextAction::makeSubmenu("Sub", { ContextAction::makeAction("Inner", {}), ContextAction::makeSubmenu("Deeper", { ContextAction::makeAction("Deepest", {}) }) }),
        ContextAction::makeLazySubmenu("Lazy", [&provided, &state] {
            ++provided;
            return QList<ContextAction> { ContextAction::makeAction(state, {}) };
        }),
        ContextAction::makeLazySubmenu("No Provider", {}),
        ContextAction::makeCustomView([](QWidget* parent) { return new QLabel("preview", parent); }),
    };
    // The test owns the returned menu; the submenu pointers taken from it below are borrowed and
    // must not be deleted.
    std::unique_ptr<QMenu> menu(ContextMenuPresenter::makeMenu(tree));
    // Nine entries give eight lines, because the two dividers in a row show as one.
    EXPECT_EQ(texts(menu.get()), (QStringList { "Plain", "✓ Checked", "✓ Erase (destructive)", "---", "Sub >", "Lazy >", "No Provider >", "[view]" }));
    EXPECT_FALSE(menu->actions()[0]->isCheckable()) << "an entry that is off shows no check mark";

    QMenu* sub = submenu(menu.get(), "Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(texts(sub), (QStringList { "Inner", "Deeper >" }));
    EXPECT_EQ(texts(submenu(sub, "Deeper")), QStringList { "Deepest" });

    QMenu* lazy = submenu(menu.get(), "Lazy");
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(provided, 0) << "a lazy submenu is filled only when it opens";
    // The signal stands in for opening the submenu, so it can be filled without a window being
    // shown.
    emit lazy->aboutToShow();
    EXPECT_EQ(texts(lazy), QStringList { "first" });
    state = "second";
    emit lazy->aboutToShow();
    EXPECT_EQ(texts(lazy), QStringList { "second" }) << "rebuilt at each opening";
    EXPECT_EQ(provided, 2);
    QMenu* empty = submenu(menu.get(), "No Provider");
    // A lazy submenu without a provider must survive being opened and simply stay empty.
    emit empty->aboutToShow();
    EXPECT_TRUE(empty->actions().isEmpty());

    // Triggering only queues the handler, so the count stays 0 until the event queue has run.
    menu->actions()[0]->trigger();
    EXPECT_EQ(chosen, 0) << "never inside the menu's own handling";
    runUntilIdle();
    EXPECT_EQ(chosen, 1);
}

TEST(ContextMenuPresenter, DividersSeparateGroupsOnceAndNeverEndAMenu)
{
    TileWorld world;
    const auto a = [](const char* title) { return ContextAction::makeAction(title, [] {}); };
    const auto d = [] { return ContextAction::makeDivider(); };
    // A custom view whose entry made nothing leaves its neighbours' dividers together.
    const auto nothing = ContextAction::makeCustomView([](QWidget*) -> QWidget* { return nullptr; });
    // A divider is shown only between two visible entries, and a run of them counts once. In
    // divider, A, divider, B, divider the first has nothing before it and the last nothing after
    // it, which leaves A, one separator and B.
    const struct {
        const char* what;
        QList<ContextAction> entries;
        QStringList shown;
    } cases[] = {
        { "two in a row", { a("A"), d(), d(), a("B") }, { "A", "---", "B" } },
        { "three in a row", { a("A"), d(), d(), d(), a("B"), d(), a("C") }, { "A", "---", "B", "---", "C" } },
        { "leading and trailing", { d(), a("A"), d(), a("B"), d() }, { "A", "---", "B" } },
        { "around an empty custom view", { a("A"), d(), nothing, d(), a("B") }, { "A", "---", "B" } },
        { "none to drop", { a("A"), d(), a("B") }, { "A", "---", "B" } },
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(ContextMenuPresenter::makeMenu(c.entries));
        EXPECT_EQ(texts(menu.get()), c.shown) << c.what;
    }

    // Submenus, built at once or on opening, follow the same rule.
    std::unique_ptr<QMenu> menu(ContextMenuPresenter::makeMenu({
        ContextAction::makeSubmenu("Sub", { d(), a("Inner"), d(), d() }),
        ContextAction::makeLazySubmenu("Lazy", [&] { return QList<ContextAction> { a("X"), d(), d(), a("Y"), d() }; }),
    }));
    EXPECT_EQ(texts(submenu(menu.get(), "Sub")), QStringList { "Inner" });
    QMenu* lazy = submenu(menu.get(), "Lazy");
    ASSERT_NE(lazy, nullptr);
    emit lazy->aboutToShow();
    EXPECT_EQ(texts(lazy), (QStringList { "X", "---", "Y" }));

    // A list of dividers alone shows no menu at all.
    EXPECT_FALSE(ContextMenuPresenter::shared().present(request({ d(), d() })));
    EXPECT_EQ(ContextMenuPresenter::shared().openMenu(), nullptr);
}

// A chosen entry that opens a dialog runs a nested event loop; the menu must be gone
// before it starts, or the loop deletes the menu under the click QMenu is still handling.
TEST(ContextMenuPresenter, AChosenEntryRunsOnlyAfterItsMenuIsReleased)
{
    TileWorld world;
    HoldRecorder holds;
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();
    // Becomes null when the menu is deleted, which is how the runs below can tell a released menu
    // from one that is merely hidden.
    QPointer<QMenu> shown;
    // The state seen at the moment an entry's handler starts. The defaults of the first two are
    // the failing values, so a run that was not filled in cannot pass.
    struct Run {
        bool menuAlive = true;
        bool dockHeld = false;
        int presentationsOpen = 0;
    };
    QList<Run> runs;
    int presentationsOpen = 0;
    // What a modal dialog does to the event queue: a loop of its own that delivers
    // everything posted, deferred deletions included, until it is closed.
    const auto modal = [&] {
        // Recorded before the nested loop starts. Afterwards it would prove nothing, as the loop
        // delivers the pending deletion itself and the menu would look released in either case.
        runs << Run { !shown.isNull(), DockInteractionHolds::shared().activeCount() > 0, presentationsOpen };
        QEventLoop dialog;
        QTimer::singleShot(0, &dialog, &QEventLoop::quit);
        dialog.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Each way of choosing enters QMenu by a different handler: a mouse release in the menu, one
    // in a child menu, and a key press. The order of release and run has to hold for all three.
    for (const char* how : { "click", "submenu click", "key" }) {
        SCOPED_TRACE(how);
        const QString which = QString::fromLatin1(how);
        ASSERT_TRUE(presenter.present(request({ ContextAction::makeAction("About Palvo", modal),
                                                  ContextAction::makeSubmenu("More", { ContextAction::makeAction("Inner", modal) }) },
            "pinned:a", [&presentationsOpen](bool open) { presentationsOpen += open ? 1 : -1; })));
        shown = presenter.openMenu();
        ASSERT_TRUE(shown);
        // The widget that receives the mouse click. It changes to the child menu for the submenu
        // case, since the click's position is relative to the menu that shows the entry.
        QMenu* target = shown;
        QAction* entry = shown->actions().first();
        if (which == "submenu click") {
            // Opened as a user opens it, from its entry in the menu.
            shown->setActiveAction(shown->actions().at(1));
            // The right arrow key opens the active entry's submenu, so the entry has to be made
            // active first.
            QTest::keyClick(shown, Qt::Key_Right);
            target = shown->actions().at(1)->menu();
            ASSERT_TRUE(target->isVisible());
            entry = target->actions().first();
        }
        if (which == "key") {
            shown->setActiveAction(entry);
            QTest::keyClick(shown, Qt::Key_Return);
        } else {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->actionGeometry(entry).center());
        }
        EXPECT_EQ(runs.size(), 0) << "nothing runs while the menu handles the choice";
        processQtEvents();
        // A choice goes through fixed steps: the menu is deleted, the entry runs while the dock is
        // still held, and then the hold ends and the owner hears of the close. That is why the run
        // saw one open presentation and the count is 0 only now.
        ASSERT_EQ(runs.size(), 1);
        EXPECT_FALSE(runs.first().menuAlive) << "the menu is released before the entry runs";
        EXPECT_TRUE(runs.first().dockHeld) << "a dialog the entry opens keeps the dock shown";
        EXPECT_EQ(runs.first().presentationsOpen, 1) << "the owner hears of the close after the entry ran";
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(presentationsOpen, 0);
        EXPECT_EQ(presenter.openMenu(), nullptr);
        runs.clear();
    }
    // One hold for each of the three menus shown. Opening the submenu in the second round adds
    // none of its own.
    EXPECT_EQ(holds.begins, 3);
    EXPECT_EQ(holds.ends, 3);
}

TEST(ContextMenuPresenter, ImagesAreSixteenPointsSquare)
{
    TileWorld world;
    QImage big(256, 256, QImage::Format_ARGB32);
    big.fill(Qt::red);
    // Placed in the cache under the same key that icon() is given below, so the lookup finds this
    // image without an installed application behind it.
    IconCacheService::shared().cache().setObject(IconCacheService::bundleKey("com.example.editor"), big);
    const QIcon icon = ContextMenuPresenter::icon(IconCacheService::bundleKey("com.example.editor"));
    ASSERT_FALSE(icon.isNull());
    // value(0) yields an invalid size when the icon has none, so an empty icon fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
    // An empty key and an unknown symbol both give a null icon, so such an entry shows no image
    // rather than a placeholder.
    EXPECT_TRUE(ContextMenuPresenter::icon({}).isNull());
    EXPECT_TRUE(ContextMenuPresenter::icon("symbol:no.such.symbol.anywhere").isNull());
}

TEST(ContextMenuPresenter, AShownMenuHoldsTheDockUntilItCloses)
{
    TileWorld world;
    HoldRecorder holds;
    QList<bool> changes;
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();
    // An empty list is refused before anything starts: no hold is taken and the owner is not told,
    // so there is no close to wait for either.
    EXPECT_FALSE(presenter.present(request({}, "pinned:a", [&changes](bool shown) { changes << shown; }))) << "no entries, no menu";
    EXPECT_EQ(holds.begins, 0);
    EXPECT_TRUE(changes.isEmpty());

    ASSERT_TRUE(presenter.present(request({ ContextAction::makeAction("A", {}) }, "pinned:a", [&changes](bool shown) { changes << shown; })));
    ASSERT_NE(presenter.openMenu(), nullptr);
    EXPECT_TRUE(presenter.openMenu()->isVisible());
    EXPECT_EQ(holds.begins, 1);
    EXPECT_EQ(changes, QList<bool> { true });

    // Hiding the menu directly, without dismiss(), must take the same path of release and notice
    // as any other close.
    presenter.openMenu()->hide();
    processQtEvents();
    EXPECT_EQ(holds.ends, 1);
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    EXPECT_EQ(presenter.openMenu(), nullptr);
    // With no menu open this has no hold to end, so the count stays at 1.
    presenter.dismiss();
    EXPECT_EQ(holds.ends, 1) << "released exactly once";
}

TEST(ContextMenuPresenter, AHoldEndsOnceWhenItsTileGoesAwayFirst)
{
    TileWorld world;
    HoldRecorder holds;
    // Counts only the notices of a close; the notice of opening adds 0.
    int closed = 0;
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();
    ASSERT_TRUE(presenter.present(request({ ContextAction::makeAction("A", {}) }, "pinned:a", [&closed](bool shown) { closed += shown ? 0 : 1; })));
    // The hold is found by the owner ID passed in the request. Ending the tile's interactions
    // releases it at once, while the menu is still open, and the owner still gets its notice when
    // the menu closes later.
    DockInteractionHolds::shared().endInteractions("pinned:a");
    EXPECT_EQ(holds.ends, 1);
    presenter.openMenu()->hide();
    processQtEvents();
    EXPECT_EQ(holds.ends, 1) << "the menu's close finds nothing left to release";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

TEST(ContextMenuPresenter, AMenuOfAnotherWindowLeavesTheDockAlone)
{
    TileWorld world;
    HoldRecorder holds;
    auto r = request({ ContextAction::makeAction("A", {}) });
    // Only the hold is left out; the menu opens and closes as usual.
    r.holdsDock = false;
    ASSERT_TRUE(ContextMenuPresenter::shared().present(std::move(r)));
    ContextMenuPresenter::shared().dismiss();
    processQtEvents();
    EXPECT_EQ(holds.begins, 0);
    EXPECT_EQ(holds.ends, 0);
}

TEST(ContextMenuPresenter, ANewMenuClosesThePreviousOne)
{
    TileWorld world;
    HoldRecorder holds;
    QStringList log;
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();
    presenter.present(request({ ContextAction::makeAction("A", {}) }, "pinned:a", [&log](bool shown) { log << QString("a %1").arg(shown); }));
    presenter.present(request({ ContextAction::makeAction("B", {}) }, "pinned:b", [&log](bool shown) { log << QString("b %1").arg(shown); }));
    processQtEvents();
    // The first owner hears of its close before the second hears of its opening, so two owners
    // never both believe that their menu is open.
    EXPECT_EQ(log, (QStringList { "a 1", "a 0", "b 1" }));
    // The replaced menu gave its hold back, which leaves only the one taken for the menu still
    // open.
    EXPECT_EQ(holds.begins - holds.ends, 1);
    EXPECT_EQ(texts(presenter.openMenu()), QStringList { "B" });
}

TEST(ContextMenuPresenter, MenusOpenAgainstTheEdgeFacingAwayFromTheDock)
{
    const QRect anchor(100, 800, 50, 60); // x 100...149, y 800...859
    const QSize menu(120, 200);
    const QRect screen(0, 0, 1440, 900);
    struct Case {
        // The edges are named as if y grew upwards, while these rectangles use Qt's downward y:
        // maxY is therefore the top side of the anchor and minY its bottom side.
        RectEdge edge;
        QPoint expected;
    };
    // A menu is placed against the edge, centred along it and then moved back inside the screen.
    // For maxX the anchor's middle, y 829, less half of 200 gives 729; the menu would end at 929,
    // past 900, so it moves up to 700. For minX, 100 - 120 is -20, which becomes 0.
    const QList<Case> cases {
        { RectEdge::maxY, { 124 - 60, 800 - 200 } }, // above a bottom dock's tile, centred
        { RectEdge::maxX, { 150, 700 } },              // right of a left dock's tile, kept on screen
        { RectEdge::minX, { 0, 700 } },                // left of the tile, kept on screen
        { RectEdge::minY, { 64, 700 } },               // below would leave the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextMenuPresenter::menuPosition(anchor, menu, c.edge, screen), c.expected) << int(c.edge);
    // The middle is x 1419, and 1419 - 60 = 1359 would end at 1479; the limit is 1440 - 120 =
    // 1320.
    EXPECT_EQ(ContextMenuPresenter::menuPosition(QRect(1400, 800, 40, 60), menu, RectEdge::maxY, screen), QPoint(1320, 600)) << "the right end";
    EXPECT_EQ(ContextMenuPresenter::preferredEdge(ResolvedDockWindowPosition::bottom), RectEdge::maxY);
    EXPECT_EQ(ContextMenuPresenter::preferredEdge(ResolvedDockWindowPosition::left), RectEdge::maxX);
    EXPECT_EQ(ContextMenuPresenter::preferredEdge(ResolvedDockWindowPosition::right), RectEdge::minX);
}

TEST(ContextMenuPresenter, SecondaryAndControlClicksOpenATilesMenu)
{
    TileWorld world;
    HoldRecorder holds;
    auto view = world.view(appTile("com.example.editor", "Editor"));
    struct Case {
        const char* what;
        int button;
        int modifiers;
        bool opens;
    };
    const QList<Case> cases {
        { "a plain click", Qt::LeftButton, Qt::NoModifier, false },
        { "a shift click", Qt::LeftButton, Qt::ShiftModifier, false },
        { "a secondary click", Qt::RightButton, Qt::NoModifier, true },
        { "a control click", Qt::LeftButton, Qt::ControlModifier, true },
        { "a middle click", Qt::MiddleButton, Qt::NoModifier, false },
    };
    for (const Case& c : cases) {
        // The return value tells whether the click was taken, so a refused click stays free for
        // other handling.
        EXPECT_EQ(view->contextMenuRequested(c.button, c.modifiers, QPointF(100, 800)), c.opens) << c.what;
        EXPECT_EQ(view->isContextMenuPresented(), c.opens) << c.what;
        // Called after the refused clicks too, when there is nothing to close, so each case begins
        // without a menu.
        ContextMenuPresenter::shared().dismiss();
        processQtEvents();
        EXPECT_FALSE(view->isContextMenuPresented()) << c.what;
    }
    // Of the five clicks only the secondary and the control click opened a menu, and each gave its
    // hold back.
    EXPECT_EQ(holds.begins, 2);
    EXPECT_EQ(holds.ends, 2);

    // The Alt modifier is what brings in the Force Quit entry; the menu is built from the
    // modifiers of this click, not from a later key state.
    view->contextMenuRequested(Qt::RightButton, Qt::AltModifier, QPointF(100, 800));
    EXPECT_TRUE(texts(ContextMenuPresenter::shared().openMenu()).contains("Force Quit (destructive)")) << "the click's modifiers reach the menu";
    ContextMenuPresenter::shared().dismiss();

    auto spacer = world.view(Tile { "theme:insert:s", TileContent::spacer() });
    EXPECT_FALSE(spacer->contextMenuRequested(Qt::RightButton, Qt::NoModifier, QPointF(0, 0))) << "no menu: the click passes through";
    EXPECT_EQ(ContextMenuPresenter::shared().openMenu(), nullptr);
}

TEST(ContextMenuPresenter, ATileRemovedWhileItsMenuIsOpenReleasesTheDock)
{
    TileWorld world;
    HoldRecorder holds;
    auto view = world.view(appTile("com.example.editor", "Editor"));
    ASSERT_TRUE(view->contextMenuRequested(Qt::RightButton, Qt::NoModifier, QPointF(100, 800)));
    // Destroying the view ends the hold at once, before any event is processed. The dismissal that
    // follows must then find nothing left to release, or the dock's count would go out of balance.
    view.reset();
    EXPECT_EQ(holds.ends, 1);
    ContextMenuPresenter::shared().dismiss();
    processQtEvents();
    EXPECT_EQ(holds.ends, 1);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

TEST(ContextMenuPresenter, TheDockBackgroundOpensTheDocksMenu)
{
    TileWorld world;
    HoldRecorder holds;
    DockBackgroundMenuModel background;
    // The background answers only the menu click, so a plain left click returns false and opens
    // nothing.
    EXPECT_FALSE(background.open(Qt::LeftButton, Qt::NoModifier, QPointF(300, 880), QRectF(200, 850, 600, 64)));
    ASSERT_TRUE(background.open(Qt::RightButton, Qt::NoModifier, QPointF(300, 880), QRectF(200, 850, 600, 64)));
    QMenu* menu = ContextMenuPresenter::shared().openMenu();
    ASSERT_NE(menu, nullptr);
    // Fourteen entries, whose two dividers in a row show as one separator.
    EXPECT_EQ(texts(menu), (QStringList { "Turn Hiding On", "Turn Magnification On", "Position on Screen >", "---", "Edit Dock...", "---",
        "Troubleshoot >", "Send Feedback...", "---", "About Palvo", "Settings...", "---", "Quit Palvo (destructive)" }));
    EXPECT_EQ(holds.begins, 1);
}

TEST(ContextMenuPresenter, TheBackgroundMenuStandsBesideTheChromeOnTheSideAwayFromTheEdge)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize menu(220, 300);
    struct Case {
        ResolvedDockWindowPosition edge;
        QRectF chrome;
        QPointF click;
    };
    const QList<Case> cases {
        { ResolvedDockWindowPosition::bottom, QRectF(500, 834, 440, 64), QPointF(520, 870) },
        { ResolvedDockWindowPosition::left, QRectF(0, 200, 64, 500), QPointF(30, 680) },
        { ResolvedDockWindowPosition::right, QRectF(1376, 200, 64, 500), QPointF(1400, 220) },
    };
    for (const Case& c : cases) {
        // The two functions are tested together, because the menu clears the chrome only if the
        // anchor covers the chrome's depth and the preferred edge points away from the screen's
        // edge. At the bottom, a menu 220 wide centred on x 520 runs from about 410 to 630 and has
        // to end above y 834. One point of difference is allowed there for whole-number centres;
        // at the sides the menu need only span the click's height.
        const QRect anchor = DockBackgroundMenuModel::anchor(c.click, c.chrome, c.edge);
        const QRect placed(ContextMenuPresenter::menuPosition(anchor, menu, ContextMenuPresenter::preferredEdge(c.edge), screen), menu);
        EXPECT_FALSE(placed.intersects(c.chrome.toAlignedRect())) << int(c.edge) << " menu " << placed.x() << "," << placed.y();
        // Along the chrome it follows the click.
        if (c.edge == ResolvedDockWindowPosition::bottom)
            EXPECT_LE(std::abs(placed.center().x() - int(c.click.x())), 1) << "bottom";
        else
            EXPECT_TRUE(placed.top() <= c.click.y() && placed.bottom() >= c.click.y()) << int(c.edge);
    }
    // A chrome without a size (not laid out yet) leaves the click's point.
    EXPECT_EQ(DockBackgroundMenuModel::anchor(QPointF(40, 50), QRectF(), ResolvedDockWindowPosition::left), QRect(40, 50, 1, 1));
}

TEST(ContextMenuPresenter, TheMoreActionsButtonOpensOneMenuPerClick)
{
    TileWorld world;
    HoldRecorder holds;
    MoreActionsButtonModel button;
    QList<quint64> asked;
    QList<bool> changes;
    // The provider is asked at click time and receives the modifiers as flags, with Qt's Alt
    // arriving as option. The title it returns shows which flags it saw.
    button.setActionProvider([&asked](quint64 flags) {
        asked << flags;
        return QList<ContextAction> { ContextAction::makeAction(flags & ModifierFlag::option ? "Close All" : "Close", {}) };
    });
    button.setOnPresentationChanged([&changes](bool shown) { changes << shown; });

    // The false argument says that the button has no window. The click is refused before the
    // provider is asked, which is why the list of flags stays empty.
    EXPECT_FALSE(button.click(QPointF(10, 10), QSizeF(26, 26), false, Qt::NoModifier)) << "no window: no menu";
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_TRUE(button.click(QPointF(10, 10), QSizeF(26, 26), true, Qt::AltModifier));
    EXPECT_EQ(asked, QList<quint64> { ModifierFlag::option });
    EXPECT_EQ(texts(ContextMenuPresenter::shared().openMenu()), QStringList { "Close All" });
    ContextMenuPresenter::shared().dismiss();
    processQtEvents();
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    EXPECT_EQ(holds.begins, 0) << "a button outside the dock window leaves the dock alone";
    EXPECT_EQ(button.triggerCount(), 2);

    // With a window but no entries the provider is asked, yet the click still reports that no menu
    // opened.
    button.setActionProvider([](quint64) { return QList<ContextAction>(); });
    EXPECT_FALSE(button.click(QPointF(10, 10), QSizeF(26, 26), true, Qt::NoModifier));
    EXPECT_EQ(ContextMenuPresenter::shared().openMenu(), nullptr);
}

TEST(ContextMenuPresenter, TheMoreActionsButtonOpensItsMenuFromItsView)
{
    TileWorld world;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The alias makes the model inside the item reachable from C++ as a property of the root. The
    // button starts at 17, 17, which leaves a margin to click beside it.
    component.setData(R"(
import QtQuick
import Palvo.Tiles
Item {
    width: 60; height: 60
    property alias model: model
    MoreActionsButtonModel { id: model }
    MoreActionsButton { objectName: "button"; x: 17; y: 17; model: model }
})",
        QUrl());
    // The window is declared before the root, so the item goes first at the end of the test.
    // setParentItem() only places the item in the scene; the unique_ptr still owns it.
    QQuickWindow window;
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    item->setParentItem(window.contentItem());
    window.resize(60, 60);
    window.show();
    auto* model = root->property("model").value<MoreActionsButtonModel*>();
    ASSERT_NE(model, nullptr);
    model->setActionProvider([](quint64) { return QList<ContextAction> { ContextAction::makeAction("Minimize", {}) }; });
    // Position 5, 5 lies in the margin before the button's corner at 17, 17, while 30, 30 below
    // lies 13 points inside it both ways.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(ContextMenuPresenter::shared().openMenu(), nullptr) << "a click beside the button";
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    ASSERT_NE(ContextMenuPresenter::shared().openMenu(), nullptr);
    EXPECT_EQ(texts(ContextMenuPresenter::shared().openMenu()), QStringList { "Minimize" });
    ContextMenuPresenter::shared().dismiss();
    processQtEvents();
}

TEST(ContextMenuPresenter, AboutPalvoIsOneOrdinaryWindowOrderedFront)
{
    TileWorld world;
    // Were the panel modal, this call would not return until the panel closed: close any
    // modal window as soon as an event loop turns, so the test ends either way.
    QTimer closeModal;
    QObject::connect(&closeModal, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closeModal.start(0);
    // topLevelWidgets() lists hidden widgets too, so only visible message boxes are counted.
    const auto panels = [] {
        QList<QMessageBox*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                shown << box;
        return shown;
    };
    // Called twice in a row: the second call must find the panel of the first and reuse it.
    TileApplicationCommands::shared().showAboutPanel();
    TileApplicationCommands::shared().showAboutPanel();
    // Stopped before the panels are examined, so the timer plays no part in the close tested
    // below.
    closeModal.stop();
    const QList<QMessageBox*> shown = panels();
    ASSERT_EQ(shown.size(), 1) << "one panel, shown again rather than twice";
    EXPECT_EQ(shown.first()->windowModality(), Qt::NonModal);
    EXPECT_EQ(shown.first()->windowTitle(), "About Palvo");
    EXPECT_TRUE(shown.first()->text().startsWith("Palvo"));
    // Goes null when the panel is deleted, so the check after the close does not touch a dead
    // object.
    QPointer<QMessageBox> panel = shown.first();
    panel->close();
    // The release is a deferred deletion, which has to be delivered before the pointer can show
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull()) << "a closed panel is released";
}
