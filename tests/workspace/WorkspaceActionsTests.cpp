/*
 * Checks what WorkspaceService asks of the desktop when it opens, activates, minimizes, tiles,
 * quits or reveals applications and windows. Tests start the service on a simulated desktop, call
 * it, and compare either the log of requests or the state of the simulated windows. Requests are
 * logged during the call, whereas launches and hiding come back to the service as notifications
 * once runUntilIdle() has run. Setup steps can leave requests of their own, so some tests clear
 * the log before the call that counts. In the tiling tests screens count y from the bottom left
 * and window frames from the top left.
 */
#include "workspace/WorkspaceService.h"

#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "tests/workspace/WindowActionTestSupport.h"
#include "workspace/WindowRegistry.h"

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

class WorkspaceActionsTest : public test::WindowActionTest {
protected:
    WorkspaceService& start(const SimDesktopBuilder& builder) { return startService<WorkspaceService>(builder); }
};

// A frontmost editor with two windows, a background viewer, and an installed app.
SimDesktopBuilder office()
{
    // app() adds a running process, while installedApp() only makes a bundle known: Mail has no
    // process until something opens it, and then comes up with Inbox.
    return std::move(SimDesktopBuilder()
                         .app("com.example.editor", "Editor")
                         .frontmost()
                         .window("Draft", { 100, 100, 600, 400 })
                         .window("Notes", { 200, 150, 600, 400 })
                         .app("com.example.viewer", "Viewer")
                         .window("Photo", { 300, 200, 600, 400 })
                         .installedApp("com.example.mail", "Mail")
                         .launchWindow(SimWindowSetup::titled("Inbox")));
}

} // namespace

TEST_F(WorkspaceActionsTest, ActivationDecisionTable)
{
    struct Case {
        const char* name;
        // A function rather than a finished builder, so the world is put together anew when its
        // case is run.
        std::function<SimDesktopBuilder()> world;
        AppTileFrontmostClickBehavior behavior;
        QString bundle;
        std::function<void(SimDesktop&)> before; // after start, before the click
        QStringList expectedRequests;
    };
    // The expected requests are the complete list in order, so an empty one means that the click
    // does nothing. Several cases set the hide behavior for an application that is not frontmost,
    // to show that the setting has no influence there. The case without Accessibility applies it
    // to the frontmost editor, which is activated all the same.
    const QList<Case> cases {
        { "not running: launched", office, AppTileFrontmostClickBehavior::none, "com.example.mail", {}, { "open /Applications/Mail.app activates=1" } },
        { "unknown: nothing", office, AppTileFrontmostClickBehavior::none, "com.example.unknown", {}, {} },
        { "without Accessibility: unhide and activate",
            [] { return SimDesktopBuilder(office()).accessibility(PermissionStatus::denied); }, AppTileFrontmostClickBehavior::hide, "com.example.editor", {},
            { "unhide com.example.editor", "activate com.example.editor options=1" } },
        { "frontmost, none: nothing", office, AppTileFrontmostClickBehavior::none, "com.example.editor", {}, {} },
        { "frontmost, hide", office, AppTileFrontmostClickBehavior::hide, "com.example.editor", {}, { "hide com.example.editor" } },
        { "frontmost, minimize all", office, AppTileFrontmostClickBehavior::minimizeAll, "com.example.editor", {},
            { "setMinimized Draft true", "setMinimized Notes true" } },
        { "not frontmost: unhide and activate", office, AppTileFrontmostClickBehavior::hide, "com.example.viewer", {},
            { "unhide com.example.viewer", "activate com.example.viewer options=1" } },
        { "hidden: opened again", office, AppTileFrontmostClickBehavior::hide, "com.example.viewer",
            [](SimDesktop& d) { d.hide(*d.pidOf("com.example.viewer")); }, { "open /Applications/Viewer.app activates=1" } },
        { "no windows, known URL: opened again", [] { return SimDesktopBuilder(office()).app("com.example.empty", "Empty"); },
            AppTileFrontmostClickBehavior::hide, "com.example.empty", {}, { "open /Applications/Empty.app activates=1" } },
        { "no windows, no URL: unhide and activate", office, AppTileFrontmostClickBehavior::hide, "com.example.ghost",
            [](SimDesktop& d) {
                // Ghost is started as a process without being installed, and its bundle path leads
                // nowhere. There is nothing that could be opened again, so the service falls back
                // to unhiding and activating the process.
                SimAppSetup ghost;
                ghost.bundleIdentifier = "com.example.ghost";
                ghost.name = "Ghost";
                ghost.bundleURL = QUrl::fromLocalFile("/nowhere/Ghost.app");
                d.startProcess(ghost, std::nullopt);
            },
            { "unhide com.example.ghost", "activate com.example.ghost options=1" } },
    };
    for (const auto& c : cases) {
        // A launch or a hidden application from one case must not reach the next, so the service
        // and the desktop are both replaced.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        auto& service = start(c.world());
        PalvoPreferences::shared().appTileFrontmostClickBehavior.set(c.behavior);
        if (c.before) {
            c.before(*desktop);
            // The service has to hear of the change before the click, and the requests it left
            // behind must not be mistaken for those of the click.
            runUntilIdle();
            desktop->clearRequests();
        }
        service.activateApplication(c.bundle);
        EXPECT_EQ(desktop->requests(), c.expectedRequests) << c.name;
    }
}

TEST_F(WorkspaceActionsTest, CycleWindowsFocusesTheSecondVisibleWindow)
{
    auto& service = start(office());
    PalvoPreferences::shared().appTileFrontmostClickBehavior.set(AppTileFrontmostClickBehavior::cycleWindows);
    // The editor's visible windows are Draft and Notes, in that order, so the second one, Notes,
    // receives the focus.
    service.activateApplication("com.example.editor");
    EXPECT_EQ(desktop->process(pid("com.example.editor"))->focusedWindow, desktop->windowTitled("Notes"));

    desktop->closeWindow(*desktop->windowTitled("Notes"));
    // Until the queue has run, the closed window would still count as a second one to cycle to.
    runUntilIdle();
    desktop->clearRequests();
    service.activateApplication("com.example.editor");
    EXPECT_TRUE(desktop->requests().isEmpty()) << "one visible window: nothing to cycle";
}

TEST_F(WorkspaceActionsTest, AllMinimizedRestoresTheLastMinimizedWindowOfTheApplication)
{
    auto& service = start(office());
    desktop->minimizeWindow(*desktop->windowTitled("Notes"));
    desktop->minimizeWindow(*desktop->windowTitled("Draft"));
    runUntilIdle();
    // The order is taken from the service's own list, so the test holds for whichever window that
    // list puts last.
    QStringList order;
    for (const auto& window : service.minimizedWindows().get())
        order.append(window.windowTitle);
    // Stops here if an entry is missing, because first() and last() need a list that is not empty.
    ASSERT_EQ(order.size(), 2);
    desktop->clearRequests();

    service.activateApplication("com.example.editor");
    EXPECT_FALSE(simWindow(order.last()).setup.minimized) << "the entry nearest the end is restored";
    EXPECT_TRUE(simWindow(order.first()).setup.minimized);
}

TEST_F(WorkspaceActionsTest, MinimizingOrArrangingWithoutAccessibilityAsksOnce)
{
    auto& service = start(SimDesktopBuilder(office()).accessibility(PermissionStatus::denied));
    // These windows exist nowhere on the desktop. Different elements make them three distinct
    // windows, so a single alert shows that the question is asked once per call and not once per
    // window.
    QList<AppWindow> windows(3);
    for (int i = 0; i < 3; ++i)
        windows[i].element = AXElement(1, std::uint64_t(i + 1));
    service.minimizeWindows(windows);
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().informativeText, "Allow Palvo in Privacy & Security so it can perform minimize app windows.");
    // The number of alerts runs on through the test: a second call asks again and makes it 2, the
    // empty list leaves it at 2, and tiling makes it 3.
    service.minimizeAllWindows(windows);
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 2);
    service.minimizeAllWindows({});
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 2);

    // Arranging four windows without Accessibility asks once too, and arranges nothing.
    QList<AppWindow> four(4);
    for (int i = 0; i < 4; ++i)
        four[i].element = AXElement(1, std::uint64_t(i + 1));
    EXPECT_FALSE(service.tileWindows(four, WindowTilingLayout::quarters));
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 3);
}

TEST_F(WorkspaceActionsTest, MinimizeAllMinimizesEveryWindow)
{
    auto& service = start(office());
    // The list given decides, not the application: Draft and Photo belong to different ones, and
    // Notes, a window of the same editor as Draft, is not passed and stays as it is.
    service.minimizeAllWindows(trackedAll({ "Draft", "Photo" }));
    EXPECT_TRUE(simWindow("Draft").setup.minimized);
    EXPECT_TRUE(simWindow("Photo").setup.minimized);
    EXPECT_FALSE(simWindow("Notes").setup.minimized);
}

TEST_F(WorkspaceActionsTest, AppExposeSendsItsNotificationAndKeepsTheFunction)
{
    auto& service = start(office());
    service.triggerAppExpose();
    service.triggerAppExpose();
    ASSERT_EQ(desktop->dockNotificationsSent().size(), 2);
    EXPECT_EQ(desktop->dockNotificationsSent().first().name, "com.apple.expose.front.awake");
    EXPECT_EQ(desktop->dockNotificationsSent().first().argument, 0);
    // Two notifications but one open: the function found the first time is kept for the second
    // call.
    EXPECT_EQ(desktop->nativeLibraryOpenCount(SimDesktop::kHIServicesPath), 1);
}

TEST_F(WorkspaceActionsTest, AppExposeRetriesAFailedOpenButNotAMissingFunction)
{
    auto& service = start(office());
    desktop->setNativeLibraryAvailable(SimDesktop::kHIServicesPath, false);
    service.triggerAppExpose();
    service.triggerAppExpose();
    // A failed open is not remembered, so both calls tried again.
    EXPECT_EQ(desktop->nativeLibraryOpenCount(SimDesktop::kHIServicesPath), 2);

    desktop->setNativeLibraryAvailable(SimDesktop::kHIServicesPath, true);
    desktop->setNativeSymbolAvailable("CoreDockSendNotification", false);
    // The library opens this time, which makes the count 3, but the function is not in it, and
    // that result is remembered.
    service.triggerAppExpose();
    desktop->setNativeSymbolAvailable("CoreDockSendNotification", true);
    // The function would now be found, yet the service neither opens the library again nor sends
    // anything.
    service.triggerAppExpose();
    EXPECT_EQ(desktop->nativeLibraryOpenCount(SimDesktop::kHIServicesPath), 3);
    EXPECT_TRUE(desktop->dockNotificationsSent().isEmpty());
}

TEST_F(WorkspaceActionsTest, TileWindowsGeometryByLayout)
{
    // First screen 1440 x 900 with a visible frame of 1440 x 875 below the menu bar.
    struct Case {
        WindowTilingLayout layout;
        // The number of frames is also the number of windows the layout has places for.
        QList<Rect> expected; // Accessibility frames of Draft, Notes, Photo, Memo
    };
    // Half of the visible height is 437.5, so the lower row starts at 25 + 437.5 = 462.5 and ends
    // at 900. Quarters are filled row by row: top left, top right, bottom left, bottom right.
    const QList<Case> cases {
        { WindowTilingLayout::leftAndRight, { { 0, 25, 720, 875 }, { 720, 25, 720, 875 } } },
        { WindowTilingLayout::rightAndLeft, { { 720, 25, 720, 875 }, { 0, 25, 720, 875 } } },
        { WindowTilingLayout::topAndBottom, { { 0, 25, 1440, 437.5 }, { 0, 462.5, 1440, 437.5 } } },
        { WindowTilingLayout::bottomAndTop, { { 0, 462.5, 1440, 437.5 }, { 0, 25, 1440, 437.5 } } },
        { WindowTilingLayout::quarters, { { 0, 25, 720, 437.5 }, { 720, 25, 720, 437.5 }, { 0, 462.5, 720, 437.5 }, { 720, 462.5, 720, 437.5 } } },
    };
    const QStringList titles { "Draft", "Notes", "Photo", "Memo", "Extra" };
    for (const auto& c : cases) {
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        // The office has three windows; Memo fills the fourth quarter and Extra is one more than
        // any layout can place.
        auto& service = start(SimDesktopBuilder(office()).app("com.example.memo", "Memo").window("Memo", { 5, 30, 300, 300 }).window("Extra", { 6, 31, 300, 300 }));
        EXPECT_TRUE(service.tileWindows(trackedAll(titles), c.layout));
        for (int i = 0; i < titles.size(); ++i) {
            const Rect frame = simWindow(titles.at(i)).setup.frame;
            // For two-window layouts Photo, Memo and Extra have no place, for quarters just Extra.
            // Such windows keep their widths of 600 or 300.
            if (i < c.expected.size())
                EXPECT_EQ(frame, c.expected.at(i)) << titles.at(i).toStdString();
            else
                EXPECT_NE(frame.width(), 720) << titles.at(i).toStdString() << " is left alone";
        }
        EXPECT_EQ(desktop->frontmostPid(), pid("com.example.editor"));
        EXPECT_EQ(desktop->windowOrder().first(), *desktop->windowTitled("Draft")) << "the first window ends in front";
    }
}

TEST_F(WorkspaceActionsTest, TileWindowsNeedsTwoWindowsAndReportsAFrameNotTaken)
{
    auto& service = start(SimDesktopBuilder(office()).app("com.example.fixed", "Fixed").window(SimWindowSetup::titled("Rigid", { 50, 50, 300, 300 }).refusingSize()));
    const Rect before = simWindow("Draft").setup.frame;
    // A single window is refused before anything is moved, so Draft keeps its frame.
    EXPECT_FALSE(service.tileWindows(trackedAll({ "Draft" }), WindowTilingLayout::leftAndRight));
    EXPECT_EQ(simWindow("Draft").setup.frame, before);

    // Rigid accepts the position of the left half, 0, 25, but not its size. That makes the result
    // false without stopping the work: Draft still gets the right half, and Rigid still ends in
    // front as the first window.
    EXPECT_FALSE(service.tileWindows(trackedAll({ "Rigid", "Draft" }), WindowTilingLayout::leftAndRight));
    EXPECT_EQ(simWindow("Draft").setup.frame, Rect(720, 25, 720, 875)) << "the other window is still arranged";
    EXPECT_EQ(simWindow("Rigid").setup.frame.origin, (Point { 0, 25 }));
    EXPECT_EQ(desktop->windowOrder().first(), *desktop->windowTitled("Rigid"));
}

TEST_F(WorkspaceActionsTest, TileWindowsUsesTheScreenOfTheFirstWindow)
{
    // A second screen to the right, 1000 x 800 with its own menu-bar-free visible frame.
    auto& service = start(SimDesktopBuilder(office())
                              .screen({ 0, 0, 1440, 900 }, Rect(0, 0, 1440, 875))
                              .screen({ 1440, 100, 1000, 800 }, Rect(1440, 100, 1000, 800))
                              .app("com.example.wide", "Wide")
                              .window("Far", { 1500, 50, 400, 300 }));
    // Far lies on the second screen and comes first, so Draft is brought over from the main
    // screen. The halves are 1000 / 2 = 500 wide, and the second begins at 1440 + 500 = 1940.
    EXPECT_TRUE(service.tileWindows(trackedAll({ "Far", "Draft" }), WindowTilingLayout::leftAndRight));
    EXPECT_EQ(simWindow("Far").setup.frame, Rect(1440, 0, 500, 800)) << "y = 900 - (100 + 800)";
    EXPECT_EQ(simWindow("Draft").setup.frame, Rect(1940, 0, 500, 800));
}

TEST_F(WorkspaceActionsTest, TileWindowsOnAScreenAboveTheMainOneGetANegativeAccessibilityY)
{
    // A 1440 x 900 screen placed above the 1440 x 900 main screen (origin at the bottom left).
    auto& service = start(SimDesktopBuilder(office())
                              .screen({ 0, 0, 1440, 900 }, Rect(0, 0, 1440, 875))
                              .screen({ 0, 900, 1440, 900 }, Rect(0, 900, 1440, 900))
                              .app("com.example.high", "High")
                              .window("Up", { 100, -800, 400, 300 })); // window frames are top-left based
    // Frames are converted with the height of the main screen, 900, even for a window on another
    // screen, so whatever lies above the main screen gets a negative y.
    EXPECT_TRUE(service.tileWindows(trackedAll({ "Up", "Draft" }), WindowTilingLayout::topAndBottom));
    EXPECT_EQ(simWindow("Up").setup.frame, Rect(0, -900, 1440, 450)) << "y = 900 - (1350 + 450)";
    // The lower half has its bottom at 900 and its top at 900 + 450 = 1350, which gives y = 900 -
    // 1350 = -450.
    EXPECT_EQ(simWindow("Draft").setup.frame, Rect(0, -450, 1440, 450));
}

TEST_F(WorkspaceActionsTest, ScreenOfAWindowAndFrameConversion)
{
    auto& service = start(SimDesktopBuilder(office()).screen({ 0, 0, 1920, 1080 }, Rect(0, 0, 1920, 1055)).screen({ 1920, 0, 1920, 1080 }, Rect(1920, 0, 1920, 1080)));
    AppWindow window = tracked("Draft");
    // Changes the frame in a copy of the window and asks for its screen, so no simulated window
    // moves.
    auto screenOf = [&](std::optional<Rect> frame) {
        window.frame = frame;
        auto screen = service.screen(window);
        return screen ? screen->identifier : QString("none");
    };
    // Of the 400 width, 120 lies left of the border at 1920 and 280 right of it.
    EXPECT_EQ(screenOf(Rect(1800, 100, 400, 300)), "sim-display-2") << "more of it on the second screen";
    // From 1720 to 2120 the window has 200 on either screen.
    EXPECT_EQ(screenOf(Rect(1720, 100, 400, 300)), "sim-display-1") << "equal overlap: the earlier screen";
    EXPECT_EQ(screenOf(Rect(9000, 100, 400, 300)), "sim-display-1") << "on no screen: the main screen";
    // A frame that is not known is treated like one that lies on no screen.
    EXPECT_EQ(screenOf(std::nullopt), "sim-display-1");

    // setFrame() takes bottom-left coordinates. The top of this frame is at 480 + 500 = 980, and
    // 1080 - 980 = 100 is the y the window gets.
    EXPECT_TRUE(service.setFrame(tracked("Draft"), Rect(0, 480, 800, 500)));
    EXPECT_EQ(simWindow("Draft").setup.frame, Rect(0, 100, 800, 500));
}

TEST_F(WorkspaceActionsTest, QuitAsksTheFirstInstanceOnly)
{
    auto& service = start(SimDesktopBuilder(office()).app("com.example.twin", "Twin").anotherInstance());
    const auto twins = desktop->processIdentifiers("com.example.twin");
    service.terminateApplication("com.example.twin", false);
    // Both processes share one bundle identifier; the request went to the first, so the second is
    // the one that remains.
    EXPECT_EQ(desktop->processIdentifiers("com.example.twin"), QList<std::int32_t> { twins.last() });
    service.terminateApplication("com.example.twin", true);
    EXPECT_EQ(desktop->requests(), (QStringList { "terminate com.example.twin", "forceTerminate com.example.twin" }));
    // No process is left, so the call adds no third request.
    service.terminateApplication("com.example.twin", true);
    EXPECT_EQ(desktop->requests().size(), 2);
}

TEST_F(WorkspaceActionsTest, RevealSelectsTheBundleEvenWhenNotRunning)
{
    auto& service = start(office());
    service.revealApplicationInFinder("com.example.mail");
    // An application that is not known has no bundle to show, and the call passes without a
    // result.
    service.revealApplicationInFinder("com.example.unknown");
    EXPECT_EQ(desktop->revealedURLs(), QList<QUrl> { QUrl::fromLocalFile("/Applications/Mail.app") });
}

TEST_F(WorkspaceActionsTest, OpeningDroppedFilesLogsAFailureAndTellsTheCaller)
{
    auto& service = start(SimDesktopBuilder(office()).installedApp("com.example.picky", "Picky").cannotOpenDocuments());
    LogCapture capture;
    const QList<QUrl> files { QUrl::fromLocalFile("/tmp/a 100%.txt"), QUrl::fromLocalFile("/tmp/b.txt") };
    // Empty until the callback runs, which keeps a callback that never came apart from one that
    // reported false.
    std::optional<bool> pickyOpened;
    std::optional<bool> mailOpened;

    // With no files the callback is not called at all, and neither this call nor the one for an
    // unknown application makes a request.
    service.openDroppedFiles({}, "com.example.mail", [&](bool) { ADD_FAILURE() << "nothing to open"; });
    service.openDroppedFiles(files, "com.example.unknown");
    EXPECT_TRUE(desktop->requests().isEmpty());

    service.openDroppedFiles(files, "com.example.picky", [&](bool opened) { pickyOpened = opened; });
    service.openDroppedFiles(files, "com.example.mail", [&](bool opened) { mailOpened = opened; });
    // The outcome reaches the callbacks when the queue runs, not during the calls.
    runUntilIdle();

    EXPECT_EQ(pickyOpened, false);
    EXPECT_EQ(mailOpened, true);
    // One line for both files, and none for the successful Mail. The paths appear as plain text:
    // the space is not encoded, and the percent sign in the first name is not taken for a
    // placeholder.
    EXPECT_EQ(capture.diagnostics(),
        QStringList { "[Palvo] Failed to open dropped files with app com.example.picky: /tmp/a 100%.txt, /tmp/b.txt (The application “Picky” could not open the documents.)" });
    EXPECT_EQ(desktop->openedDocuments("com.example.mail"), files);
}

TEST_F(WorkspaceActionsTest, AClickComesBackThroughTheSystemsNotifications)
{
    auto& service = start(office());
    service.activateApplication("com.example.mail");
    // The click merely sends a request. The running state changes when the system reports the
    // launch, so code that follows a click must not expect it yet.
    EXPECT_FALSE(service.isRunning("com.example.mail")) << "nothing changes inside the click";
    runUntilIdle();
    EXPECT_TRUE(service.isRunning("com.example.mail"));
    EXPECT_EQ(service.frontmostBundleIdentifier().get(), "com.example.mail");
    // value(0) yields a default window for an empty list, so a missing Inbox fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(WindowRegistry::shared().windowsForBundleIdentifier("com.example.mail").value(0).windowTitle, "Inbox");

    PalvoPreferences::shared().appTileFrontmostClickBehavior.set(AppTileFrontmostClickBehavior::hide);
    // Mail is frontmost since its launch, so this second click follows the hide behavior.
    // Afterwards the registry has dropped its windows, and the editor is frontmost again.
    service.activateApplication("com.example.mail");
    runUntilIdle();
    EXPECT_TRUE(service.isHidden("com.example.mail"));
    EXPECT_TRUE(WindowRegistry::shared().windowsForBundleIdentifier("com.example.mail").isEmpty());
    EXPECT_EQ(service.frontmostBundleIdentifier().get(), "com.example.editor");
}
