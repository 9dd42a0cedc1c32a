/*
 * Runs the real menu panel and its view against a simulated desktop, a plain window standing for
 * the dock, and fades that end only when a test says so. Opening or closing goes through the
 * shared service; the controller follows its state and places, shows, fades and releases the
 * panel, while the view model supplies the lists. Tests call runUntilIdle after a change of state
 * and processUntil where the view needs longer. Closing has two stages, the request and the end of
 * the fade, and many checks depend on which has been reached.
 */
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadScan.h"
#include "platform/Platform.h"
#include "platform/WindowInputShape.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimPowerCommands.h"
#include "start_menu/RecentAppsService.h"
#include "start_menu/RecentFilesService.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"
#include "start_menu/StartMenuViewModel.h"
#include "tests/support/AppWindows.h"
#include "tests/support/ManualFades.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class StartMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().install();
        // This window is never shown; the controller needs it only as a parent for the panel and
        // as a place for clicks.
        dock = std::make_unique<QWindow>();
        dock->setGeometry(600, 1000, 700, 76);
    }

    // Builds a controller tied to this fixture and lets its first reaction to the closed service
    // settle. The link keeps a raw pointer to the dock and callbacks into the fixture, so the
    // controller must be gone before the fixture is; tests keep it in a local variable.
    std::unique_ptr<StartMenuOverlayWindowController> makeController(bool withDock = true)
    {
        StartMenuDockWindowLink link;
        if (withDock)
            link.window = dock.get();
        // The frames here grow upwards from the bottom, while window geometry grows downwards from
        // the top. The last value, 1080, is the height used to turn one into the other.
        link.anchor = [] {
            return std::optional<StartMenuAnchor>(StartMenuAnchor { ResolvedDockWindowPosition::bottom, { 600, 4, 700, 70 }, { 0, 0, 1920, 1080 }, 1080 });
        };
        // Counting up and down shows a hold taken twice as 2 and one released too often as a
        // negative number, which a simple flag would hide.
        link.beginHold = [this] { ++holds; };
        link.endHold = [this] { --holds; };
        auto controller = std::make_unique<StartMenuOverlayWindowController>(link, fades.fader());
        runUntilIdle();
        return controller;
    }
    void open()
    {
        StartMenuService::shared().open();
        runUntilIdle();
    }
    void close()
    {
        StartMenuService::shared().close();
        runUntilIdle();
    }

    std::unique_ptr<QWindow> dock;
    ManualFades fades;
    int holds = 0;
};

TEST_F(StartMenuWindowTest, PresentingPlacesHoldsAttachesAndFadesInAndTheFadeOutReleasesAtItsEnd)
{
    auto controller = makeController();
    // Taken as a baseline, so that the later check counts only the fade started by opening.
    const qsizetype fadesAtCreation = fades.started.size();
    // Asking for the window here already makes the panel, before any opening; hasWindow() is the
    // call that only looks.
    EXPECT_FALSE(controller->window()->isVisible());

    open();
    EXPECT_EQ(controller->panelFrame(), Rect(600, 82, 728, 680));
    // The panel's lower edge is at 82 and its height is 680, so its top lies 1080 - 82 - 680 = 318
    // below the top of the screen.
    EXPECT_EQ(controller->window()->geometry(), QRect(600, 1080 - 82 - 680, 728, 680)) << "flipped into window coordinates";
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->window()->transientParent(), dock.get());
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(controller->hasDismissMonitors());
    ASSERT_EQ(fades.started.size(), fadesAtCreation + 1);
    EXPECT_EQ(fades.started.back().target, 1.0);

    open(); // presenting again doubles nothing
    EXPECT_EQ(holds, 1);

    close();
    EXPECT_FALSE(controller->hasDismissMonitors()) << "the monitors go at once";
    EXPECT_EQ(holds, 1) << "the dock stays held while the panel fades out";
    EXPECT_TRUE(controller->window()->isVisible());
    ASSERT_EQ(fades.started.back().target, 0.0);
    // Ending the latest fade runs the second stage of closing: the hold is given back, the panel
    // hidden and its link to the dock undone. Until then the dock must stay held, or it could move
    // away under a panel still in view.
    fades.finish(fades.started.size() - 1);
    EXPECT_EQ(holds, 0);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(controller->window()->transientParent(), nullptr);
    EXPECT_FALSE(controller->isAttachedToParent());
}

TEST_F(StartMenuWindowTest, AStaleFadeOutLeavesAReopenedMenuShown)
{
    auto controller = makeController();
    open();
    close();
    // The index is noted before reopening, since that starts another fade and the last entry would
    // then be the new one.
    const qsizetype staleFade = fades.started.size() - 1;
    open();
    // The late end of the old fade must find the menu presented again and do nothing. If it acted,
    // the hold count would fall to 0 and the reopened panel would vanish.
    fades.finish(staleFade);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(controller->isAttachedToParent());
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(controller->hasDismissMonitors());
}

TEST_F(StartMenuWindowTest, PressesFromBeforeTheMonitorsAndOnThePanelOrTheDockDoNotDismiss)
{
    auto controller = makeController();
    // Input seen before opening sets the installation time.
    QTest::mouseClick(dock.get(), Qt::LeftButton, {}, QPoint(5, 5));
    open();
    const quint64 installedAt = controller->dismissMonitorsInstalledAt();
    // A zero here would make the earlier time in the table wrap round to the largest unsigned
    // value, which would count as a later press.
    EXPECT_GT(installedAt, 0u);

    // A press dismisses only if it is strictly later than the installation of the monitors and
    // falls on neither the panel nor the dock. The press that opened the menu can carry the very
    // same time, so equality does not count.
    const struct {
        const char* name;
        quint64 timestamp;
        bool insidePanel, onDock, dismisses;
    } cases[] = {
        { "the opening press", installedAt, false, false, false },
        { "an earlier press", installedAt - 1, false, false, false },
        { "within the panel's frame", installedAt + 1, true, false, false },
        { "on the dock", installedAt + 1, false, true, false },
        { "outside, later", installedAt + 1, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening an open menu changes nothing, so the noted installation time stays valid from
        // case to case. The one dismissing case comes last, because a reopening after it would
        // install the monitors anew.
        StartMenuService::shared().open();
        runUntilIdle();
        EXPECT_EQ(controller->handleMouseDown(c.timestamp, c.insidePanel, c.onDock), c.dismisses);
        runUntilIdle();
        EXPECT_EQ(StartMenuService::shared().isPresented().get(), !c.dismisses);
    }
}

TEST_F(StartMenuWindowTest, EscapeOnThePanelClosesTheMenuAndIsSwallowed)
{
    auto controller = makeController();
    open();
    StartMenuService::shared().setShowsAllApps(true);
    // The view's items are found by object name, so renaming one in the view makes this lookup
    // return null.
    QQuickItem* field = controller->window()->rootObject()->findChild<QQuickItem*>("searchField");
    ASSERT_NE(field, nullptr);
    // Focus is given directly, so the typed key lands in the field without waiting for the view to
    // pass it on.
    field->forceActiveFocus();
    QTest::keyClick(controller->window(), Qt::Key_A);
    runUntilIdle();
    EXPECT_TRUE(StartMenuService::shared().isPresented().get()) << "other keys reach the view";
    EXPECT_EQ(controller->viewModel()->query(), "a");

    QTest::keyClick(controller->window(), Qt::Key_Escape);
    runUntilIdle();
    EXPECT_FALSE(StartMenuService::shared().isPresented().get());
    EXPECT_FALSE(StartMenuService::shared().showsAllApps().get());
    // Closing clears the presentation and the column but not the query, which belongs to the view
    // model.
    EXPECT_EQ(controller->viewModel()->query(), "a") << "the search survives closing";
}

TEST_F(StartMenuWindowTest, WithoutTheDockWindowTheMenuDoesNotClaimToBeShown)
{
    auto controller = makeController(false);
    StartMenuService::shared().open();
    // The service accepts the request first, and the controller, finding no dock window, sets it
    // back. If the flag stayed true, the next toggle would close a menu nobody sees instead of
    // opening one.
    runUntilIdle();
    EXPECT_FALSE(StartMenuService::shared().isPresented().get());
    EXPECT_FALSE(controller->hasWindow()) << "nothing shown, nothing made";
    EXPECT_EQ(holds, 0);
}

// Many sessions never open the menu: its panel waits for the first opening, placed then
// beside the dock, and serves every later one.
TEST_F(StartMenuWindowTest, ThePanelIsMadeOnTheFirstOpeningBesideTheDockAndThenReused)
{
    auto controller = makeController();
    // Only hasWindow() and the count of named windows are used before opening, because window()
    // would make the panel and spoil the check.
    EXPECT_FALSE(controller->hasWindow());
    EXPECT_EQ(windowsNamed(QStringLiteral("startMenuPanel")), 0);
    EXPECT_TRUE(fades.started.isEmpty()) << "the initial closing has nothing to fade";

    open();
    ASSERT_TRUE(controller->hasWindow());
    QQuickView* made = controller->window();
    // The message after the check is evaluated only on failure, so first() is never called on an
    // empty list of errors.
    ASSERT_TRUE(made->errors().isEmpty()) << made->errors().first().toString().toStdString();
    EXPECT_EQ(made->geometry(), QRect(600, 1080 - 82 - 680, 728, 680));
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->transientParent(), dock.get());
    EXPECT_EQ(fades.started.back().target, 1.0);

    close();
    // The fade has to end before the panel is hidden; without this the reopening would meet a
    // panel still in view and not test its reuse.
    fades.finish(fades.started.size() - 1);
    EXPECT_FALSE(made->isVisible());
    open();
    EXPECT_EQ(controller->window(), made) << "made once, then shown again";
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(windowsNamed(QStringLiteral("startMenuPanel")), 1);
}

TEST_F(StartMenuWindowTest, ShowAllStaysReachableWithoutRecentApplications)
{
    auto controller = makeController();
    open();
    QQuickItem* button = controller->window()->rootObject()->findChild<QQuickItem*>("showAllButton");
    ASSERT_NE(button, nullptr);
    // The desktop set up here has no recent applications, which is the state in which the button
    // might wrongly disappear with the list.
    EXPECT_TRUE(controller->viewModel()->visibleApps().isEmpty());
    EXPECT_TRUE(button->isVisible());
    // The click needs window coordinates, so the middle of the button is mapped from the item's
    // own coordinates to the scene.
    QTest::mouseClick(controller->window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    runUntilIdle();
    EXPECT_TRUE(StartMenuService::shared().showsAllApps().get());
    EXPECT_TRUE(StartMenuService::shared().isPresented().get()) << "a click within the panel keeps it open";

    // The view reacts to the query at once, so no settling is needed before the next check.
    controller->viewModel()->setQuery("zzz");
    EXPECT_FALSE(button->isVisible()) << "a search has no Show All button";
}

// Each opening gives the search field the keyboard, wherever it went last time (the
// power menu takes it while it is open).
TEST_F(StartMenuWindowTest, EachOpeningGivesTheSearchFieldTheKeyboard)
{
    auto controller = makeController();
    open();
    QQuickView* window = controller->window();
    QQuickItem* search = window->rootObject()->findChild<QQuickItem*>("searchField");
    QQuickItem* power = window->rootObject()->findChild<QQuickItem*>("powerButton");
    ASSERT_NE(search, nullptr);
    ASSERT_NE(power, nullptr);
    // Active focus also depends on the window becoming active, which can take several rounds of
    // events.
    processUntil([&] { return search->hasActiveFocus(); });
    EXPECT_TRUE(search->hasActiveFocus());
    // Moving the focus away stands for the power menu having taken it, and the check after it
    // makes sure the field really lost it. Otherwise the final check could pass without the
    // reopening doing anything.
    power->forceActiveFocus();
    ASSERT_FALSE(search->hasActiveFocus());

    close();
    fades.finish(fades.started.size() - 1);
    open();
    processUntil([&] { return search->hasActiveFocus(); });
    EXPECT_TRUE(search->hasActiveFocus()) << "the search field has the keyboard again";
}

// The panel is 728 points wide whatever it shows; only its columns take the pointer, and
// a click on the rest goes through to the window below.
TEST_F(StartMenuWindowTest, OnlyTheShownColumnsTakeThePointer)
{
    auto controller = makeController();
    open();
    QQuickView* window = controller->window();
    // The shape is looked up afresh on each call, as it may not exist until the panel has been
    // laid out; until then no point counts as taken.
    const auto shape = [&] { return WindowInputShape::find(*window); };
    const auto takes = [&](QPoint at) { return shape() && shape()->contains(at); };
    processUntil([&] { return shape() && shape()->region() && !shape()->region()->isEmpty(); });
    ASSERT_NE(shape(), nullptr);
    // The main column is 440 wide, so x 220 is its middle, 444 lies in the gap and 600 in the
    // second column. The bounding rectangle still starts at the corner although the rounding
    // leaves the point (1, 1) out.
    EXPECT_EQ(shape()->region()->boundingRect(), QRect(0, 0, 440, 680)) << "the main column alone";
    EXPECT_TRUE(takes(QPoint(220, 340)));
    EXPECT_FALSE(takes(QPoint(600, 340))) << "where the hidden column would be";
    EXPECT_FALSE(takes(QPoint(1, 1))) << "beyond the rounded corner";

    StartMenuService::shared().setShowsAllApps(true);
    runUntilIdle();
    // Waiting and checking are separate: the assertion after the wait decides the result, and it
    // is also what reports a failure.
    processUntil([&] { return takes(QPoint(600, 340)); });
    EXPECT_TRUE(takes(QPoint(600, 340))) << "the all-applications column, once shown";
    EXPECT_FALSE(takes(QPoint(444, 340))) << "the gap between the columns";
    EXPECT_EQ(window->size(), QSize(728, 680)) << "the panel keeps its size";

    StartMenuService::shared().setShowsAllApps(false);
    runUntilIdle();
    // The pointer area follows the flag and not the fading picture, so a click on the vanishing
    // column already goes to what lies below.
    processUntil([&] { return !takes(QPoint(600, 340)); });
    EXPECT_FALSE(takes(QPoint(600, 340))) << "hidden again at once, while it fades";
}

TEST_F(StartMenuWindowTest, ApplicationsRecentFilesAndHomeFoldersShowTheirIcons)
{
    // A recent application and a recent document.
    SimDesktopBuilder().installedApp("com.example.Safari", "Safari").install();
    // The launchpad service is started and left to finish its own first scan before the hand-made
    // one is applied; in the other order its scan could replace the test's.
    LaunchpadOverlayService::shared();
    runUntilIdle();
    LaunchpadScan scan;
    const AppTile finder { "com.example.Safari", "Safari", std::nullopt };
    // A scan holds each application both by identifier and in the ordered top level, so the tile
    // goes into both.
    scan.appsByBundleID.insert(finder.bundleIdentifier, finder);
    scan.topLevelApps.append(finder);
    LaunchpadOverlayService::shared().applyScan(scan);
    RecentAppsService::shared().recordActivation(finder.bundleIdentifier);
    const QString document = writeFile(temporaryFolder() + "/Plans.txt", "plans\n");
    const QString bookmarks = temporaryFolder() + "/recently-used.xbel";
    // The recent document comes from a bookmark file in XBEL form, the format freedesktop.org
    // programs share. Its href holds an encoded address, so characters special in a URL do not
    // break it.
    writeFile(bookmarks, "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark href=\"" + QUrl::fromLocalFile(document).toEncoded()
            + "\" added=\"2026-01-01T00:00:00Z\" modified=\"2026-01-01T00:00:00Z\"><info/></bookmark></xbel>\n");
    // The file has to be installed before the refresh, which is when the service is asked to read
    // it.
    Platform::install<RecentItemsFile>(std::make_shared<SimRecentItemsFile>(bookmarks));
    RecentFilesService::shared().refresh();
    runUntilIdle();

    auto controller = makeController();
    open();
    ASSERT_FALSE(controller->viewModel()->recentFiles().isEmpty());
    ASSERT_FALSE(controller->viewModel()->apps().isEmpty());
    QList<QQuickItem*> icons;
    // A std::function is used because the lambda calls itself by name. It walks childItems(), the
    // visual tree, since items made by repeaters and views need not be QObject children of the
    // item they appear in.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->inherits("QQuickImage") && item->isVisible() && !item->property("source").toUrl().isEmpty())
            icons.append(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    // Only visible images with a source are gathered, so hidden parts of the view cannot hold up
    // the wait for loading.
    collect(controller->window()->contentItem());
    // The application, the document and every home folder.
    EXPECT_GE(icons.size(), 2 + controller->viewModel()->homeFolders().size());
    QStringList kinds;
    for (QQuickItem* icon : icons)
        kinds << icon->property("source").toUrl().toString().section(u'/', 3, 3);
    EXPECT_TRUE(kinds.contains("app"));
    EXPECT_TRUE(kinds.contains("fileicon"));
    // Until every icon has loaded or one has failed (Image.Ready is 1, Image.Error 3).
    const auto status = [](QQuickItem* icon) { return icon->property("status").toInt(); };
    // A failed image also ends the wait, so a broken icon is named by the checks below without
    // further waiting.
    processUntil([&] {
        return std::all_of(icons.begin(), icons.end(), [&](QQuickItem* icon) { return status(icon) == 1; })
            || std::any_of(icons.begin(), icons.end(), [&](QQuickItem* icon) { return status(icon) == 3; });
    });
    for (QQuickItem* icon : icons)
        EXPECT_EQ(status(icon), 1) << icon->property("source").toUrl().toString().toStdString();
}

// "Recent Apps" holds the recent applications of the application folders only; a search
// finds the others the launchpad lists.
TEST(StartMenuViewModelTest, RecentAppsComeFromTheApplicationFoldersAndASearchFindsTheOthers)
{
    // Each bundleURL belongs to the application added just before it. The four thus cover a
    // default location, the system's own folder, a folder with a merely similar name, and a
    // subfolder of an application folder.
    SimDesktopBuilder()
        .installedApp("com.example.Safari", "Safari")
        .installedApp("com.example.Calculator", "Calculator")
        .bundleURL(QUrl::fromLocalFile("/System/Applications/Calculator.app"))
        .installedApp("com.example.Old", "Old Tool")
        .bundleURL(QUrl::fromLocalFile("/ApplicationsOld/Old Tool.app"))
        .installedApp("com.example.Term", "Terminal")
        .bundleURL(QUrl::fromLocalFile("/Applications/Utilities/Terminal.app"))
        .install();
    // The launchpad lists all four (after its own first scan).
    LaunchpadOverlayService::shared();
    runUntilIdle();
    LaunchpadScan scan;
    // Only the first element spells out std::pair; it fixes the element type to which the other
    // braces are converted.
    for (const auto& [id, name] : { std::pair { "com.example.Safari", "Safari" }, { "com.example.Calculator", "Calculator" },
             { "com.example.Old", "Old Tool" }, { "com.example.Term", "Terminal" } }) {
        const AppTile tile { id, name, std::nullopt };
        scan.appsByBundleID.insert(id, tile);
        scan.topLevelApps.append(tile);
    }
    LaunchpadOverlayService::shared().applyScan(scan);
    // The last one activated is the most recent, so Safari is recorded last and expected first.
    for (const char* id : { "com.example.Term", "com.example.Old", "com.example.Calculator", "com.example.Safari" })
        RecentAppsService::shared().recordActivation(id);
    runUntilIdle();

    StartMenuViewModel model;
    runUntilIdle();
    QStringList shown;
    for (const AppTile& app : model.visibleApps())
        shown << app.displayName;
    // Calculator and Old Tool were used more recently than Terminal, but "/System/Applications"
    // and "/ApplicationsOld" are not application folders here, so both drop out.
    EXPECT_EQ(shown, (QStringList { "Safari", "Terminal" }));

    // The letter "o" occurs in Calculator and Old Tool but not in Safari or Terminal, so the
    // search returns exactly the two that the recent list left out.
    model.setQuery("o");
    QStringList found;
    for (const AppTile& app : model.visibleApps())
        found << app.displayName;
    EXPECT_EQ(found, (QStringList { "Calculator", "Old Tool" })) << "a search finds them wherever they lie";
}

} // namespace
