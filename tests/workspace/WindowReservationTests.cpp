/*
 * Checks that windows reaching under the dock are shortened to end at its inner edge, and under
 * which conditions they are left alone. The first tests call the static geometry functions
 * directly; the others start the service on a simulated desktop with a fake dock and read back the
 * frames the windows ended up with. Two coordinate systems meet here: dock and screen frames count
 * y upwards from the bottom left, window frames count it downwards from the top left. The dock and
 * the setting have to be in place before the service starts, because its first pass already uses
 * them.
 */
#include "workspace/WindowReservationService.h"

#include "app/services/PermissionsService.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "workspace/DockWindowGeometry.h"
#include "workspace/WindowRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;
using Edge = WindowReservationService::DockEdge;

namespace {

// Returns whatever the fields hold, so a test can put the dock anywhere or hide it. Changing a
// field notifies nobody; the service sees the new value at its next pass.
class FakeDockWindow final : public DockWindowGeometry {
public:
    Rect frameValue;
    std::optional<Screen> screenValue;
    VisibilityState state = VisibilityState::visible;
    bool bandKeptFree = false;

    Rect frame() const override { return frameValue; }
    std::optional<Screen> screen() const override { return screenValue; }
    VisibilityState visibilityState() const override { return state; }
    bool keepsBandFreeThroughWindowManager() const override { return bandKeptFree; }
};

// The first screen is 1440 x 900 with a visible frame of 1440 x 875 (menu bar on top).
// The dock sits at the bottom, 1240 wide and 70 high.
class WindowReservationTest : public ::testing::Test {
protected:
    std::shared_ptr<SimDesktop> desktop;
    FakeDockWindow dock;
    // Declared after the dock, so the announcement is destroyed before the object it refers to.
    Cancellable announcement;

    // Places the dock at the bottom of the first screen each time, so a test that wants another
    // position sets frameValue afterwards or carries out these steps itself. The state and
    // bandKeptFree fields are not touched and can be set beforehand.
    WindowReservationService& start(const SimDesktopBuilder& builder, MaximizedWindowBehavior behavior = MaximizedWindowBehavior::resizeWindow)
    {
        desktop = builder.install();
        // The screens belong to the installed desktop, so this cannot come before install().
        dock.screenValue = Platform::get<Screens>().screens().first();
        dock.frameValue = Rect(100, 0, 1240, 70);
        announcement = DockWindowGeometry::announce(dock);
        PalvoPreferences::shared().maximizedWindowBehavior.set(behavior);
        auto& service = WindowReservationService::shared();
        service.start();
        runUntilIdle();
        return service;
    }

    // Reads the frame the simulated window really has, in top-left coordinates, not the one the
    // service asked for.
    Rect frameOf(const QString& title) const { return desktop->window(*desktop->windowTitled(title))->setup.frame; }
    std::uint32_t number(const QString& title) const { return *desktop->windowTitled(title); }
};

SimDesktopBuilder maximized()
{
    // The window starts 25 below the top, under the menu bar, and 25 + 875 = 900 takes it to the
    // bottom of the screen, beneath the dock.
    return std::move(SimDesktopBuilder().app("com.example.browser", "Browser").window("Full", { 0, 25, 1440, 875 }));
}

} // namespace

TEST(WindowReservationGeometry, DockEdgeTable)
{
    const Rect v(0, 0, 1440, 875);
    struct Case {
        Rect dock;
        std::optional<Edge> edge;
    };
    // The right dock ends at 1370 + 70 = 1440 and the top dock at 805 + 70 = 875, exactly on the
    // edges of the visible frame. The last one touches nothing: it is 100 away from the left,
    // right and bottom edges and further from the top. The order of the checks matters for the
    // docks in a corner, which touch more than one edge.
    const QList<Case> cases {
        { Rect(100, 0, 1240, 70), Edge::bottom },
        { Rect(0, 0, 1440, 70), Edge::bottom },       // spans the whole width: not left or right
        { Rect(0, 0, 70, 600), Edge::left },          // flush with left and bottom, narrower: left first
        { Rect(1.9, 100, 70, 600), Edge::left },
        { Rect(2, 100, 70, 600), std::nullopt },      // 2.0 away is not flush
        { Rect(1370, 100, 70, 600), Edge::right },
        { Rect(100, 805, 1240, 70), Edge::top },
        { Rect(100, 100, 1240, 70), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowReservationService::dockEdge(c.dock, v), c.edge) << c.dock;
}

TEST(WindowReservationGeometry, ReservedFrameForEachEdge)
{
    const Rect window(0, 0, 1440, 875);
    // Only the side facing the dock moves, to the dock's inner edge: y goes to 70 and the height
    // to 875 - 70 = 805. The full width is given up along that edge even though the dock covers
    // just 100 to 1340.
    EXPECT_EQ(WindowReservationService::reservedFrame(Edge::bottom, window, Rect(100, 0, 1240, 70)), Rect(0, 70, 1440, 805));
    EXPECT_EQ(WindowReservationService::reservedFrame(Edge::left, window, Rect(0, 100, 80, 600)), Rect(80, 0, 1360, 875));
    // The inner edge of a right dock is its x, 1360, so the origin stays and the width shrinks to
    // that value.
    EXPECT_EQ(WindowReservationService::reservedFrame(Edge::right, window, Rect(1360, 100, 80, 600)), Rect(0, 0, 1360, 875));
    EXPECT_EQ(WindowReservationService::reservedFrame(Edge::top, window, Rect(100, 805, 1240, 70)), Rect(0, 0, 1440, 805));
    // A window entirely under the dock keeps no extent.
    EXPECT_EQ(WindowReservationService::reservedFrame(Edge::bottom, Rect(0, 0, 500, 50), Rect(0, 0, 500, 70)), Rect(0, 70, 500, 0));
}

TEST(WindowReservationGeometry, ScreenWithLargestOverlap)
{
    auto desktop = SimDesktopBuilder().screen({ 0, 0, 1000, 800 }).screen({ 1000, 0, 1000, 800 }).install();
    // The rectangle runs from 900 to 1200, so 100 of its width lies on the first screen and 200 on
    // the second.
    EXPECT_EQ(WindowReservationService::screenWithLargestOverlap({ 900, 100, 300, 300 })->identifier, "sim-display-2");
    // From 850 to 1150 it covers 150 on either side of the border, a tie that goes to the screen
    // listed first.
    EXPECT_EQ(WindowReservationService::screenWithLargestOverlap({ 850, 100, 300, 300 })->identifier, "sim-display-1") << "equal areas keep the first";
    EXPECT_FALSE(WindowReservationService::screenWithLargestOverlap({ 5000, 100, 300, 300 }));
    EXPECT_FALSE(WindowReservationService::screenWithLargestOverlap({ 1000, 100, 0, 300 })) << "an area must be greater than 0";
}

TEST_F(WindowReservationTest, AMaximizedWindowEndsAtTheDocksInnerEdge)
{
    auto& service = start(SimDesktopBuilder(maximized()).app("com.example.notes", "Notes").window("Left Half", { 0, 25, 720, 875 }).window("Small", { 300, 200, 400, 300 }));
    EXPECT_TRUE(service.isActive());
    // The top stays at 25 and the bottom comes to 25 + 805 = 830, which is 900 less the dock's
    // height of 70.
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805));
    EXPECT_EQ(frameOf("Left Half"), Rect(0, 25, 720, 805)) << "three edges flush, reaching under the dock";
    EXPECT_EQ(frameOf("Small"), Rect(300, 200, 400, 300));
}

TEST_F(WindowReservationTest, AWindowManagerThatKeepsTheDocksBandFreeIsLeftToDoIt)
{
    // It fits maximized windows beside the reserved band itself, and they stay maximized.
    dock.bandKeptFree = true;
    auto& service = start(maximized());
    // The service is running, so the untouched frame is the result of the dock's answer and not of
    // a service that never started.
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875));
}

// Where the window manager cannot keep the band free (it ignores reserved space, or the
// dock stands on a monitor edge with another monitor beyond it, which no strut can say),
// the windows' frames are set here, on the dock's own monitor only.
TEST_F(WindowReservationTest, WhereTheWindowManagerCannotKeepTheBandFreeTheFramesAreSet)
{
    start(maximized());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805));
}

TEST_F(WindowReservationTest, ADockOnAnInnerMonitorEdgeGetsTheWindowsOnItsMonitorMovedOutOfItsBand)
{
    // A left dock on the second of two monitors side by side: the first lies beyond its edge.
    desktop = SimDesktopBuilder()
                  .screen({ 0, 0, 1440, 900 })
                  .screen({ 1440, 0, 1440, 900 })
                  .app("com.example.browser", "Browser")
                  .window("On The First", { 0, 0, 1440, 900 })
                  .window("On The Second", { 1440, 0, 1440, 900 })
                  .install();
    // start() would put the dock on the first screen, so its steps are repeated here in the same
    // order with the second one.
    dock.screenValue = Platform::get<Screens>().screens().at(1);
    dock.frameValue = Rect(1440, 100, 68, 700);
    announcement = DockWindowGeometry::announce(dock);
    PalvoPreferences::shared().maximizedWindowBehavior.set(MaximizedWindowBehavior::resizeWindow);
    WindowReservationService::shared().start();
    runUntilIdle();
    // The dock ends at 1440 + 68 = 1508, and the width left over is 1440 - 68 = 1372. The window
    // on the first monitor ends at 1440, right where the dock begins, but belongs to another
    // monitor and keeps its frame.
    EXPECT_EQ(frameOf("On The Second"), Rect(1508, 0, 1372, 900));
    EXPECT_EQ(frameOf("On The First"), Rect(0, 0, 1440, 900));
}

TEST_F(WindowReservationTest, WindowsThatDoNotQualifyAreLeftAlone)
{
    // Each window misses one condition. Above The Dock ends at 25 + 700 = 725, short of the dock's
    // edge at 830. Mostly Elsewhere has 440 of its width on the dock's screen and 1440 on the
    // other. Unreadable would qualify by its numbers, but the service cannot read them.
    start(SimDesktopBuilder()
              .screen({ 0, 0, 1440, 900 }, Rect(0, 0, 1440, 875))
              .screen({ 1440, 0, 1440, 900 }, Rect(1440, 0, 1440, 900))
              .app("com.example.one", "One")
              .window("One Edge", { 300, 100, 600, 800 })              // only the bottom edge is flush
              .window("Above The Dock", { 0, 25, 1440, 700 })          // top and sides flush, ends above the dock
              .window("Mostly Elsewhere", { 1000, 25, 1880, 875 })     // more of it on the second screen
              .window(SimWindowSetup::titled("Unreadable", { 0, 25, 1440, 875 }).withUnreadableFrame()));
    EXPECT_EQ(frameOf("One Edge"), Rect(300, 100, 600, 800));
    EXPECT_EQ(frameOf("Above The Dock"), Rect(0, 25, 1440, 700));
    EXPECT_EQ(frameOf("Mostly Elsewhere"), Rect(1000, 25, 1880, 875));
    EXPECT_EQ(frameOf("Unreadable"), Rect(0, 25, 1440, 875));
}

TEST_F(WindowReservationTest, AWindowAlreadyAtItsReservedFrameIsNotSetAgain)
{
    start(SimDesktopBuilder().app("com.example.one", "One").window("Nearly", { 0.5, 25, 1439.5, 805.5 }));
    // The window ends at 830.5, half a point past the dock's edge. The request log is checked
    // instead of the frame, since it also shows an attempt that changes next to nothing.
    EXPECT_FALSE(desktop->requests().join(";").contains("setSize Nearly"));
}

TEST_F(WindowReservationTest, AResizedWindowIsLeftAloneForTheCooldown)
{
    start(maximized());
    ASSERT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805));

    advance(0.2);
    // The service set the frame at time 0 and only 0.2 s have passed, so it does not answer this
    // growth. Otherwise an application that insists on its size would keep the two resizing the
    // window in turn.
    desktop->resizeWindow(number("Full"), { 1440, 875 }); // the application grows it back
    runUntilIdle();
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875)) << "within 0.25 s of the resize";

    advance(0.1);
    // Now 0.3 s have passed since the service's own resize. The height differs from the 875
    // already there, so the window really changes and the service gets another occasion to act.
    desktop->resizeWindow(number("Full"), { 1440, 874 }); // the next change after the cooldown
    runUntilIdle();
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805));
}

TEST_F(WindowReservationTest, CooldownsOfGoneWindowsDoNotStay)
{
    auto& service = start(SimDesktopBuilder(maximized()).window("Second", { 0, 25, 1440, 875 }));
    EXPECT_EQ(service.cooldownCount(), 2u);
    desktop->closeWindow(number("Full"));
    desktop->closeWindow(number("Second"));
    runUntilIdle();
    advance(1);
    // Third touches no edge and earns no cooldown of its own, so the count of 0 shows that the
    // pass for it removed the entries of the two closed windows.
    desktop->openWindow(*desktop->pidOf("com.example.browser"), SimWindowSetup::titled("Third", { 300, 200, 400, 300 }));
    runUntilIdle();
    EXPECT_EQ(service.cooldownCount(), 0u);
}

TEST_F(WindowReservationTest, NothingHappensUnlessResizingIsChosenAndAllowed)
{
    struct Case {
        MaximizedWindowBehavior behavior;
        PermissionStatus accessibility;
    };
    for (const auto& c : { Case { MaximizedWindowBehavior::ignore, PermissionStatus::granted }, Case { MaximizedWindowBehavior::hidePalvo, PermissionStatus::granted },
             Case { MaximizedWindowBehavior::resizeWindow, PermissionStatus::denied } }) {
        // One fixture serves all three cases, so the shared service and the desktop are discarded
        // by hand; the next start() then works with new ones.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        auto& service = start(SimDesktopBuilder(maximized()).accessibility(c.accessibility), c.behavior);
        EXPECT_FALSE(service.isActive());
        EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875));
    }
}

TEST_F(WindowReservationTest, FollowsTheSettingAndTheAccessibilityStatus)
{
    auto& service = start(maximized(), MaximizedWindowBehavior::ignore);
    EXPECT_FALSE(service.isActive());

    PalvoPreferences::shared().maximizedWindowBehavior.set(MaximizedWindowBehavior::resizeWindow);
    runUntilIdle();
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805)) << "a pass runs at once";
    EXPECT_EQ(service.cooldownCount(), 1u);

    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    runUntilIdle();
    EXPECT_FALSE(service.isActive());
    EXPECT_EQ(service.cooldownCount(), 0u) << "cooldowns are forgotten";

    // No simulated time has passed since the first pass resized this window. Had its cooldown
    // survived the loss of permission, the pass after the new grant would skip it and the height
    // would stay at 875.
    desktop->resizeWindow(number("Full"), { 1440, 875 });
    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    runUntilIdle();
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 805));
}

TEST_F(WindowReservationTest, AHiddenDockOrADockOnNoEdgeChangesNothing)
{
    dock.state = DockWindowGeometry::VisibilityState::hidden;
    start(maximized());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875));

    dock.state = DockWindowGeometry::VisibilityState::visible;
    // The dock now floats 100 away from the left and bottom edges. It is moved after start(),
    // which would overwrite the frame, and the pass is called directly because the fake dock
    // announces no change.
    dock.frameValue = Rect(100, 100, 1240, 70);
    WindowReservationService::shared().reserveDockArea(WindowRegistry::shared().windows().get());
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875));
}

TEST_F(WindowReservationTest, PalvosOwnWindowsAreNeverTouchedButMinimizedOnesAre)
{
    // With the ignore setting the service runs no pass by itself, so both windows are still at
    // full height when reserveDockArea() is called by hand.
    auto& service = start(SimDesktopBuilder(maximized()).window(SimWindowSetup::titled("Folded", { 0, 25, 1440, 875 }).setMinimized()), MaximizedWindowBehavior::ignore);
    auto windows = WindowRegistry::shared().windows().get();
    ASSERT_EQ(windows.size(), 2);
    // This copy still refers to the element of Full and has a frame that qualifies; the process
    // identifier is the one thing that can exclude it.
    AppWindow own = windows.first();
    own.processIdentifier = Platform::get<Workspace>().currentProcessIdentifier();

    service.reserveDockArea({ own });
    EXPECT_EQ(frameOf("Full"), Rect(0, 25, 1440, 875));

    service.reserveDockArea({ windows.at(1) });
    EXPECT_EQ(frameOf("Folded"), Rect(0, 25, 1440, 805)) << "the minimized flag is not looked at";
}
