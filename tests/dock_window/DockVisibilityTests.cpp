/*
 * Tests when the dock is shown or hidden, and the window check behind that decision. A small world
 * puts a DockVisibility on a simulated desktop with two screens and records each move the dock is
 * told to make; a table of scenarios then acts on it step by step, lets virtual time pass and
 * compares the state. Pointer, holds, drags, edit mode, settings and covering windows all feed one
 * state, so the order of steps matters. The detection of covering windows is tested apart from
 * this, as a function on hand-made window lists. Settings meant to apply from the start have to be
 * set before the world is started.
 */
#include "dock_window/CoveringWindows.h"
#include "dock_window/DockVisibility.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;
using State = DockVisibility::State;

namespace {

constexpr State shown = State::visible;
constexpr State hidden = State::hidden;

// The dock's screen (1440 × 900 under a 25-point menu bar) and a second screen to its
// right, in the Accessibility space the simulated windows are placed in.
const Rect kFullScreenFrame { 0, 0, 1440, 900 };
// The visible frame counted from the top: 900 - (0 + 875) = 25, directly under the menu bar.
const Rect kMaximizedFrame { 0, 25, 1440, 875 };
// The second screen is 1080 high and shares its lower edge with the first one of 900, so its top
// lies above the origin: 900 - (0 + 1080) = -180.
const Rect kOtherScreenFullFrame { 1440, -180, 1920, 1080 };

// A dock's visibility on the simulated desktop: the state it was moved to each time and
// whether that move was animated.
class VisibilityWorld {
public:
    VisibilityWorld()
    {
        desktop = SimDesktopBuilder()
                      .screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 })
                      .screen(Rect { 1440, 0, 1920, 1080 }, Rect { 1440, 0, 1920, 1080 })
                      .app("com.example.Editor", "Editor")
                      .window("Notes", { 200, 200, 600, 400 })
                      .install();
        editor = *desktop->pidOf("com.example.Editor");
    }

    // Kept apart from the constructor so that a test can open windows before the dock first looks
    // at them.
    void start()
    {
        // The hooks capture this world and read visibility, which is null until this assignment is
        // done. So the first state may be applied from start() but not from the constructor. The
        // state has to be set before applyState is called, as the recorded move reads it back.
        visibility = std::make_unique<DockVisibility>(DockVisibility::Hooks {
            .applyState = [this](bool animated) { moves.push_back({ visibility->state(), animated }); },
            .dockScreen = [this]() -> std::optional<Screen> { return desktop->screens().front(); },
        });
        visibility->start();
        runUntilIdle();
    }

    std::uint32_t openWindow(const Rect& frame) { return desktop->openWindow(editor, SimWindowSetup::untitled(frame)); }

    struct Move {
        State state;
        bool animated;
    };
    std::shared_ptr<SimDesktop> desktop;
    std::int32_t editor = 0;
    std::unique_ptr<DockVisibility> visibility;
    std::vector<Move> moves;
};

// One step of a scenario: something happens, virtual time passes, the dock is where it should be.
struct VisibilityStep {
    const char* what;
    std::function<void(VisibilityWorld&)> act;
    // Time that passes after the step, added to that of earlier steps. A negative value means the
    // state is checked directly after the call, with no queued work run.
    double seconds;
    State expected;
};

struct Scenario {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void()> settings; // before the dock starts
    std::vector<VisibilityStep> steps;
};

PalvoPreferences& prefs() { return PalvoPreferences::shared(); }
void autohide() { prefs().autohidesWindow.set(true); }
auto enter = [](VisibilityWorld& w) { w.visibility->pointerEntered(); };
auto leave = [](VisibilityWorld& w) { w.visibility->pointerExited(); };
auto nothing = [](VisibilityWorld&) {};
// The holder is copied into the returned step, which runs long after this call. A holder counts
// once however often it begins, so a single end(1) undoes two begins of holder 1.
auto begin = [](quint64 holder) { return [holder](VisibilityWorld& w) { w.visibility->beginInteraction(holder); }; };
// An end for a holder that isn't holding changes nothing. The hide delay starts when the last
// holder has gone and the pointer is outside.
auto end = [](quint64 holder) { return [holder](VisibilityWorld& w) { w.visibility->endInteraction(holder); }; };
auto open = [](Rect frame) { return [frame](VisibilityWorld& w) { w.openWindow(frame); }; };

// Times within a scenario add up. After the pointer leaves, the dock is still shown at 0.49 s and
// hidden at 0.49 + 0.02 = 0.51 s; coming back in time drops that hide, and the next leave starts a
// full delay. A new window is judged once the list has been quiet for 80 ms: shown at 0.079 s,
// hidden at 0.081 s. Behind a full-screen window the pointer reveals the dock after its own delay,
// here 1 s: hidden at 0.99 s, shown at 1.01 s.
const std::vector<Scenario> kScenarios {
    { "AnAutohidingDockStartsHiddenAndShowsWhenThePointerArrives", autohide,
        {
            { "started", nothing, 0, hidden },
            { "pointer reaches the strip", enter, 0, shown },
            { "pointer stays", nothing, 5, shown },
        } },
    { "LeavingHidesAfterTheDelayAndComingBackInTimeKeepsItShown", autohide,
        {
            { "pointer in", enter, 0, shown },
            { "pointer out", leave, 0.49, shown },
            { "back within the delay", enter, 0.2, shown },
            { "out again", leave, 0.49, shown },
            { "the delay restarted and ends", nothing, 0.02, hidden },
        } },
    { "ADelayOfZeroStillHidesOnALaterTurn", [] { autohide(); prefs().autohideWindowDelay.set(0); },
        {
            { "pointer in", enter, 0, shown },
            { "pointer out: not yet, inside the call", leave, -1, shown },
            { "the next turn", nothing, 0, hidden },
        } },
    { "TwoHoldersKeepItShownUntilBothEnd", autohide,
        {
            { "a menu holds", begin(1), 0, shown },
            { "a popover holds", begin(2), 0, shown },
            { "the menu again counts once", begin(1), 0, shown },
            { "the menu ends", end(1), 1, shown },
            { "the menu ends twice", end(1), 1, shown },
            { "the popover ends", end(2), 0.49, shown },
            { "the delay ends", nothing, 0.02, hidden },
            { "an end without a begin", end(7), 0, hidden },
            { "a new hold after the extra end", begin(3), 0, shown },
            { "it ends: nothing went below zero", end(3), 0.51, hidden },
        } },
    { "AHoldOutlastsThePointer", autohide,
        {
            { "pointer in", enter, 0, shown },
            { "a menu opens", begin(1), 0, shown },
            { "pointer onto the menu, outside the dock", leave, 3, shown },
            { "the menu closes", end(1), 0.51, hidden },
        } },
    { "EditModeShowsTheDockUntilItEnds", autohide,
        {
            { "edit mode on", [](VisibilityWorld&) { TileDockEditing::shared().setEditModeActive(true); runUntilIdle(); }, 0, shown },
            { "pointer passes", [](VisibilityWorld& w) { w.visibility->pointerEntered(); w.visibility->pointerExited(); }, 3, shown },
            { "edit mode off", [](VisibilityWorld&) { TileDockEditing::shared().setEditModeActive(false); runUntilIdle(); }, 0.49, shown },
            { "the delay ends", nothing, 0.02, hidden },
        } },
    { "ADragFromAnotherApplicationShowsTheDockWhileItLasts", autohide,
        {
            { "drag reaches the strip", [](VisibilityWorld& w) { w.visibility->pointerEntered(); w.visibility->setDraggingIn(true); }, 0, shown },
            { "drag over the dock, pointer events elsewhere", leave, 2, shown },
            { "the drag ends", [](VisibilityWorld& w) { w.visibility->setDraggingIn(false); }, 0.51, hidden },
        } },
    { "TurningAutohideOnWithThePointerOutsideHidesAtOnce", nullptr,
        {
            { "started", nothing, 0, shown },
            { "autohide on", [](VisibilityWorld&) { autohide(); runUntilIdle(); }, 0, hidden },
            { "autohide off", [](VisibilityWorld&) { prefs().autohidesWindow.set(false); runUntilIdle(); }, 0, shown },
            { "pointer in and out", [](VisibilityWorld& w) { w.visibility->pointerEntered(); w.visibility->pointerExited(); }, 5, shown },
        } },
    { "TurningAutohideOnWithThePointerInsideWaitsForItToLeave", nullptr,
        {
            { "pointer in", enter, 0, shown },
            { "autohide on", [](VisibilityWorld&) { autohide(); runUntilIdle(); }, 2, shown },
            { "pointer out", leave, 0.51, hidden },
        } },
    { "AFullScreenWindowHidesTheDockAndThePointerRevealsItAfterTheDelay", [] { prefs().fullscreenRevealDelay.set(1.0); },
        {
            { "full-screen window opens", open(kFullScreenFrame), 0.079, shown },
            { "the window list settled", nothing, 0.002, hidden },
            { "pointer at the edge", enter, 0.99, hidden },
            { "the reveal delay ends", nothing, 0.02, shown },
            { "pointer leaves", leave, 0.51, hidden },
            { "pointer back, leaves early", [](VisibilityWorld& w) { w.visibility->pointerEntered(); advance(0.5); w.visibility->pointerExited(); }, 2, hidden },
        } },
    { "WithARevealDelayOfZeroTheFullScreenDockShowsAtOnce", [] { prefs().fullscreenRevealDelay.set(0); },
        {
            { "full-screen window opens", open(kFullScreenFrame), 0.1, hidden },
            { "pointer at the edge", enter, 0, shown },
        } },
    { "FullScreenIsIgnoredWhenTheSettingSaysSo", [] { prefs().hidesDuringFullscreen.set(false); },
        {
            { "full-screen window opens", open(kFullScreenFrame), 0.1, shown },
            { "the setting turns on", [](VisibilityWorld&) { prefs().hidesDuringFullscreen.set(true); runUntilIdle(); }, 0, hidden },
        } },
    { "AFullScreenWindowOnAnotherScreenLeavesTheDockAlone", nullptr,
        {
            { "full screen on the other screen", open(kOtherScreenFullFrame), 1, shown },
        } },
    { "AMaximizedWindowHidesTheDockOnlyWhenTheSettingSaysSo", [] { prefs().maximizedWindowBehavior.set(MaximizedWindowBehavior::ignore); },
        {
            { "maximized window opens", open(kMaximizedFrame), 0.1, shown },
            { "resize-window behaviour", [](VisibilityWorld&) { prefs().maximizedWindowBehavior.set(MaximizedWindowBehavior::resizeWindow); runUntilIdle(); }, 0, shown },
            { "hide behaviour", [](VisibilityWorld&) { prefs().maximizedWindowBehavior.set(MaximizedWindowBehavior::hidePalvo); runUntilIdle(); }, 0, hidden },
        } },
    { "ClosingTheCoveringWindowShowsTheDock", nullptr,
        {
            { "full-screen window opens", [](VisibilityWorld& w) { w.openWindow(kFullScreenFrame); }, 0.1, hidden },
            { "it closes", [](VisibilityWorld& w) { w.desktop->closeWindow(*w.desktop->windowsOf(w.editor).begin()); runUntilIdle(); }, 0.1, shown },
        } },
};

// GoogleTest finds this function by its name and the argument's namespace, and prints the
// scenario's name in place of its raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class DockVisibilityScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(DockVisibilityScenario, FollowsItsSteps)
{
    const Scenario& scenario = GetParam();
    // Scenarios without settings pass nullptr, and calling an empty std::function would throw.
    if (scenario.settings)
        scenario.settings();
    VisibilityWorld world;
    world.start();
    for (const VisibilityStep& step : scenario.steps) {
        step.act(world);
        if (step.seconds >= 0) {
            // Queued work runs before the clock moves, so a timer it starts gets the whole step. A
            // step of 0 seconds still gives the dock a later turn, which is what a hide delay of
            // zero waits for.
            runUntilIdle();
            advance(step.seconds);
        }
        // An EXPECT lets the later steps run after a failure, and the step's text tells which one
        // failed.
        EXPECT_EQ(world.visibility->state(), step.expected) << step.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Transitions, DockVisibilityScenario, ::testing::ValuesIn(kScenarios),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(DockVisibilityTest, ShowingAndHidingAnimateAndRepeatingAStateMovesAtOnce)
{
    autohide();
    VisibilityWorld world;
    world.start();
    // start() applies a first state of its own, which is not one of the three moves counted below.
    world.moves.clear();
    world.visibility->pointerEntered();
    world.visibility->beginInteraction(1); // already shown: re-applied, not animated
    // The pointer is still inside, so ending the hold moves nothing. The third move is the hide
    // after the pointer has left.
    world.visibility->endInteraction(1);
    world.visibility->pointerExited();
    advance(0.6);
    ASSERT_EQ(world.moves.size(), 3u);
    EXPECT_EQ(world.moves[0].state, shown);
    EXPECT_TRUE(world.moves[0].animated);
    EXPECT_EQ(world.moves[1].state, shown);
    EXPECT_FALSE(world.moves[1].animated);
    EXPECT_EQ(world.moves[2].state, hidden);
    EXPECT_TRUE(world.moves[2].animated);
}

TEST(DockVisibilityTest, ACoveringWindowAtStartHidesTheFirstFrame)
{
    VisibilityWorld world;
    world.openWindow(kFullScreenFrame);
    runUntilIdle();
    world.start();
    EXPECT_EQ(world.visibility->state(), hidden);
    // Autohide was not set as a preference here: a covering window is enough to make the dock
    // behave as an autohiding one.
    EXPECT_TRUE(world.visibility->isAutohideActive());
    ASSERT_FALSE(world.moves.empty());
    EXPECT_FALSE(world.moves.front().animated);
}

TEST(DockVisibilityTest, WindowListChangesAreAnsweredOnceTheyStop)
{
    VisibilityWorld world;
    world.start();
    // A burst of changes within 80 ms of each other: nothing until the last one settled.
    const std::uint32_t window = world.openWindow({ 100, 100, 500, 300 });
    runUntilIdle();
    advance(0.05);
    world.desktop->setWindowFrame(window, kFullScreenFrame);
    runUntilIdle();
    advance(0.05);
    EXPECT_EQ(world.visibility->state(), shown) << "the burst is not over";
    // The second change came 0.05 s after the first and restarted the wait. The last check was
    // 0.10 s after the first change but 0.05 s after the second; now it is 0.05 + 0.04 = 0.09 s,
    // past the 80 ms.
    advance(0.04);
    EXPECT_EQ(world.visibility->state(), hidden);
}

TEST(DockVisibilityTest, ActivationRechecksAtOnceAndASpaceChangeAgainLater)
{
    VisibilityWorld world;
    world.start();
    // A window the window server lists but the Accessibility interface does not: its
    // changes never reach the window list, only the rechecks below find them.
    const std::uint32_t window = world.desktop->openWindow(world.editor, SimWindowSetup::untitled({ 100, 100, 500, 300 }).notAccessible());
    runUntilIdle();
    // Lets any check caused by opening the window run out, so it can't be mistaken for an answer
    // to the next change.
    advance(1);
    world.desktop->setWindowFrame(window, kFullScreenFrame);
    runUntilIdle();
    advance(1);
    EXPECT_EQ(world.visibility->state(), shown) << "nothing rechecked yet";

    world.desktop->postBareWorkspaceNotification(WorkspaceNotification::didActivateApplication);
    runUntilIdle();
    EXPECT_EQ(world.visibility->state(), hidden) << "an activation rechecks at once";

    world.desktop->setWindowFrame(window, { 100, 100, 500, 300 });
    // The state is read without a runUntilIdle, so the first recheck has to happen inside this
    // call. It also plans the later one.
    world.visibility->activeSpaceChanged();
    EXPECT_EQ(world.visibility->state(), shown) << "a Space change rechecks at once";
    // The Space settles: the window goes full screen there a moment later.
    world.desktop->setWindowFrame(window, kFullScreenFrame);
    runUntilIdle();
    // The two steps enclose the delay: 0.01 s before its end the old answer still stands, 0.01 s
    // after it the window is found. Afterwards no further recheck is planned.
    advance(DockVisibility::spaceChangeRecheckDelay - 0.01);
    EXPECT_EQ(world.visibility->state(), shown);
    advance(0.02);
    EXPECT_EQ(world.visibility->state(), hidden) << "and once more later";
    EXPECT_FALSE(world.visibility->hasPendingRecheck());
}

TEST(DockVisibilityTest, AtRestNothingIsPending)
{
    autohide();
    VisibilityWorld world;
    world.start();
    world.visibility->pointerEntered();
    world.visibility->pointerExited();
    advance(1);
    EXPECT_EQ(world.visibility->state(), hidden);
    EXPECT_FALSE(world.visibility->hasPendingHide());
    EXPECT_FALSE(world.visibility->hasPendingReveal());
    EXPECT_FALSE(world.visibility->hasPendingRecheck());
    // Covers timers the three questions above don't know of: a dock at rest must not keep the run
    // loop waking up.
    EXPECT_EQ(test::runLoop().pendingTimers(), 0u);
}

// ---- The detection itself ----

WindowInfo windowAt(const Rect& bounds, std::int32_t owner = 42, std::optional<int> layer = 0)
{
    // The defaults describe a window that counts: layer 0 and owner 42, which is another process,
    // as the tests pass 7 for the dock's own. Bounds are counted from the top left.
    WindowInfo info;
    info.ownerPID = owner;
    info.layer = layer;
    info.bounds = WindowBoundsEntry { bounds.x(), bounds.y(), bounds.width(), bounds.height() };
    return info;
}

TEST(CoveringWindowsTest, MatchesTheScreenOrItsVisibleFrameWithinLessThanOnePoint)
{
    // The screen's rectangles count y from the bottom and the windows' from the top. The 900
    // passed to the detection is the first screen's height and converts between them: the visible
    // frame starts at 900 - 875 = 25.
    const Rect screen { 0, 0, 1440, 900 };
    const Rect visible { 0, 0, 1440, 875 };
    struct Case {
        const char* what;
        WindowInfo window;
        CoveringWindows expected;
    };
    WindowInfo withoutOwner = windowAt(kFullScreenFrame);
    // A missing owner doesn't rule a window out, whereas a missing layer or an incomplete set of
    // bounds does.
    withoutOwner.ownerPID.reset();
    WindowInfo withoutHeight = windowAt(kFullScreenFrame);
    withoutHeight.bounds->height.reset();
    // The expected pair is full screen first, maximized second; {} means neither. An edge or size
    // may differ by less than one point: a width of 1439.5 against 1440 still matches, one of 1439
    // doesn't, and an x of 0.9 matches where 1 doesn't.
    const std::vector<Case> cases {
        { "full screen", windowAt(kFullScreenFrame), { true, false } },
        { "maximized", windowAt(kMaximizedFrame), { false, true } },
        { "maximized, half a point smaller", windowAt({ 0, 25, 1439.5, 875 }), { false, true } },
        { "maximized, half a point lower", windowAt({ 0, 25.5, 1440, 874.5 }), { false, true } },
        { "maximized, one point smaller", windowAt({ 0, 25, 1439, 875 }), {} },
        { "full screen, one point off", windowAt({ 1, 0, 1440, 900 }), {} },
        { "full screen, 0.9 point off", windowAt({ 0.9, 0, 1440, 900 }), { true, false } },
        { "an ordinary window", windowAt({ 100, 100, 800, 600 }), {} },
        { "our own window", windowAt(kFullScreenFrame, 7), {} },
        { "a window without an owner", withoutOwner, { true, false } },
        { "a window above the ordinary layer", windowAt(kFullScreenFrame, 42, 25), {} },
        { "a window without a layer", windowAt(kFullScreenFrame, 42, std::nullopt), {} },
        { "bounds without a height", withoutHeight, {} },
        { "another screen", windowAt(kOtherScreenFullFrame), {} },
    };
    // Each window is judged alone, so a wrong answer can't be hidden by another window in the
    // list.
    for (const Case& c : cases)
        EXPECT_EQ(detectCoveringWindows({ c.window }, 7, screen, visible, 900), c.expected) << c.what;

    // The two answers are collected over the whole list and don't exclude each other.
    EXPECT_EQ(detectCoveringWindows({ windowAt(kMaximizedFrame), windowAt(kFullScreenFrame) }, 7, screen, visible, 900),
        (CoveringWindows { true, true }));
    // The second screen as the target: its own full-screen window counts there.
    EXPECT_EQ(detectCoveringWindows({ windowAt(kOtherScreenFullFrame) }, 7, { 1440, 0, 1920, 1080 }, { 1440, 0, 1920, 1080 }, 900),
        (CoveringWindows { true, false }));
}

// A window manager's window: the client area (bounds) inside decorations of its own, and
// the states the window manager holds the window in.
WindowInfo managedWindow(const Rect& client, const Rect& decorated, bool maximized = false, bool fullScreen = false)
{
    WindowInfo info = windowAt(client);
    // windowAt() leaves these fields unset. Where a decorated frame is given, it is compared in
    // place of the client area.
    info.decoratedBounds = WindowBoundsEntry { decorated.x(), decorated.y(), decorated.width(), decorated.height() };
    info.maximizedByWindowManager = maximized;
    info.fullScreenByWindowManager = fullScreen;
    return info;
}

TEST(CoveringWindowsTest, AWindowManagersWindowCountsByItsDecoratedFrameAndTheStatesItHolds)
{
    // A screen of 1440 x 900 whose top 25 points are a panel: the work area in the
    // top-left space is (0, 25, 1440, 875).
    const Rect screen { 0, 0, 1440, 900 };
    const Rect visible { 0, 0, 1440, 875 };
    struct Case {
        const char* what;
        WindowInfo window;
        CoveringWindows expected;
    };
    // The window manager's state counts even when the frame is off: the first window is 1440 -
    // 1436 = 4 points too narrow and 875 - 871 = 4 too low, and the same frame without the state
    // is no match. Without a state the decorated frame decides, to within a point. A state counts
    // just for the screen the window is on, so the last two windows leave this dock alone.
    const std::vector<Case> cases {
        // Maximized by the window manager, its client area a few points short of the work
        // area (size steps) under a title bar of 20 points.
        { "maximized by the window manager", managedWindow({ 0, 45, 1436, 851 }, { 0, 25, 1436, 871 }, true), { false, true } },
        { "the same frame, not maximized", managedWindow({ 0, 45, 1436, 851 }, { 0, 25, 1436, 871 }), {} },
        // Sized by hand to the work area: the decorated frame matches it to the point.
        { "sized by hand to the work area", managedWindow({ 0, 45, 1440, 855 }, { 0, 25, 1440, 875 }), { false, true } },
        { "sized by hand, a point short", managedWindow({ 0, 45, 1439, 855 }, { 0, 25, 1439, 875 }), {} },
        // The client area alone matches the work area; the decorations reach above it.
        { "client area of the work area's size", managedWindow({ 0, 25, 1440, 875 }, { 0, 5, 1440, 895 }), {} },
        { "full screen by the window manager", managedWindow({ 0, 0, 1440, 898 }, { 0, 0, 1440, 898 }, false, true), { true, false } },
        { "maximized on the other screen", managedWindow({ 1440, 20, 1920, 1060 }, { 1440, 0, 1920, 1080 }, true), {} },
        { "full screen on the other screen", managedWindow(kOtherScreenFullFrame, kOtherScreenFullFrame, false, true), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectCoveringWindows({ c.window }, 7, screen, visible, 900), c.expected) << c.what;

    // A screen without panels: its work area is the whole screen, and a window the window
    // manager maximized fills it without being full screen; one sized to it by hand counts
    // as full screen, as on any screen.
    EXPECT_EQ(detectCoveringWindows({ managedWindow({ 0, 20, 1440, 880 }, screen, true) }, 7, screen, screen, 900),
        (CoveringWindows { false, true }));
    // Screen and work area are the same rectangle here, so the decorated frame matches both, and
    // full screen wins. The window above has the same frame, and its maximized state alone turns
    // the answer round.
    EXPECT_EQ(detectCoveringWindows({ managedWindow({ 0, 20, 1440, 880 }, screen) }, 7, screen, screen, 900),
        (CoveringWindows { true, false }));
}

} // namespace
