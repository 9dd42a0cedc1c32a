/*
 * Takes an overlay panel through presentation, fade and dismissal, and checks what it asks of its
 * owner by counting the callbacks handed over in its options. The fixture puts the panel beside a
 * real dock window and gives it a fader whose fades end when a test says so, which makes the time
 * between a dismissal and the end of its fade visible. Input comes in three ways: straight into
 * the panel's handlers with chosen timestamps, as Qt events from QTest, or as presses on a
 * simulated desktop. The owner here counts dismissal requests without acting on them, so a panel
 * stays presented until the test itself hides it.
 */
#include "platform/OverlayPanel.h"
#include "platform/WindowInputShape.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/ManualFades.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using namespace palvo::test;

namespace {

// A panel beside a dock window of its own, counting what it asks of its owner.
struct PanelFixture {
    QWindow dock;
    ManualFades fades;
    // A balance, not a total: beginHold adds one and endHold takes one away. Held once reads 1, a
    // doubled hold would read 2, and a release too many would read -1.
    int holds = 0;
    int setUps = 0;
    int placements = 0;
    int presentations = 0;
    int hides = 0;
    int dismissalRequests = 0;
    // Declared last so that it is destroyed first. A panel that goes while presented calls
    // endHold, which writes to holds, and its options also refer to the dock and the fader.
    std::unique_ptr<OverlayPanel> panel;

    explicit PanelFixture(OverlayPanel::HoldRelease release = OverlayPanel::HoldRelease::whenHidden, bool fading = true)
    {
        // The dock takes y 700 to 779, and the panel placed below takes x 100 to 299 and y 300 to
        // 449. They do not overlap, so a test can pick a point on either or on neither.
        dock.setGeometry(0, 700, 800, 80);
        dock.show();
        OverlayPanel::Options options;
        options.objectName = QStringLiteral("testPanel");
        options.setUp = [this](QQuickView&) { ++setUps; };
        options.place = [this](QQuickView& view) {
            ++placements;
            view.setGeometry(100, 300, 200, 150);
        };
        // Without a fader the panel shows and hides inside the calls themselves, which one test
        // below relies on.
        if (fading)
            options.fader = fades.fader();
        options.dockWindow = &dock;
        options.attachesToDock = true;
        options.beginHold = [this] { ++holds; };
        options.endHold = [this] { --holds; };
        options.holdRelease = release;
        options.dismissesOnOutsidePress = true;
        options.dismissesOnEscape = true;
        options.dismissesOnActivationLoss = true;
        options.requestDismissal = [this] { ++dismissalRequests; };
        options.presented = [this] { ++presentations; };
        options.hidden = [this] { ++hides; };
        // The callbacks captured this fixture's address, so it has to stay where it was built. Its
        // QWindow member, being a QObject, already rules out copying it.
        panel = std::make_unique<OverlayPanel>(std::move(options));
    }
    // Ends the newest fade. At least one must have been started, or the index would be -1.
    void finishLastFade() { fades.finish(fades.started.size() - 1); }
};

} // namespace

TEST(OverlayPanel, TheWindowIsMadeOnceOnFirstUseAndPlacedAtEachPresentation)
{
    PanelFixture f;
    EXPECT_FALSE(f.panel->hasWindow());
    f.panel->hide();
    EXPECT_FALSE(f.panel->hasWindow()) << "a dismissal before any presentation makes nothing";
    EXPECT_TRUE(f.fades.started.isEmpty());
    EXPECT_EQ(f.holds, 0);

    f.panel->present();
    ASSERT_TRUE(f.panel->hasWindow());
    QQuickView* made = f.panel->view();
    EXPECT_EQ(made->objectName(), QStringLiteral("testPanel"));
    EXPECT_TRUE(made->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(made->color(), QColor(Qt::transparent));
    EXPECT_EQ(made->geometry(), QRect(100, 300, 200, 150));
    EXPECT_EQ(f.setUps, 1);
    // The first presentation may place the window more than once, so its count is taken as the
    // base. The second presentation must then add exactly one.
    const int placementsAfterFirst = f.placements;

    // The fade is finished before presenting again, so the window has really been hidden and the
    // second presentation shows it anew.
    f.panel->hide();
    f.finishLastFade();
    f.panel->present();
    EXPECT_EQ(f.panel->window(), made) << "made once, then shown again";
    EXPECT_EQ(f.setUps, 1);
    EXPECT_EQ(f.placements, placementsAfterFirst + 1);
    EXPECT_TRUE(made->isVisible());
}

// The two release policies differ only while the window fades out. With whenHidden the dock is
// still held then (1) and released at the end (0); with atDismissal it is released by hide itself
// (0), and the end of the fade must not release it again, which would give -1.
TEST(OverlayPanel, ADismissalReleasesEverythingOnceTheFadeOutEnds)
{
    const struct {
        const char* name;
        OverlayPanel::HoldRelease release;
        int holdsWhileFading;
    } cases[] = {
        { "released when hidden", OverlayPanel::HoldRelease::whenHidden, 1 },
        { "released at the dismissal", OverlayPanel::HoldRelease::atDismissal, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f(c.release);
        f.panel->present();
        f.panel->present(); // presenting again doubles nothing
        // The reference can be used after the dismissal because the panel keeps its window when it
        // hides it.
        QQuickView& window = *f.panel->window();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.transientParent(), &f.dock);
        EXPECT_EQ(f.holds, 1);
        EXPECT_TRUE(f.panel->hasDismissMonitors());
        EXPECT_EQ(f.fades.started.last().target, 1.0);

        f.panel->hide();
        EXPECT_FALSE(f.panel->hasDismissMonitors()) << "the monitors go at once";
        EXPECT_EQ(f.holds, c.holdsWhileFading);
        EXPECT_TRUE(window.isVisible()) << "shown until the fade ends";
        EXPECT_EQ(f.fades.started.last().target, 0.0);
        EXPECT_EQ(f.hides, 0);

        f.finishLastFade();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.transientParent(), nullptr);
        EXPECT_FALSE(f.panel->isAttachedToDock());
        EXPECT_EQ(f.holds, 0);
        EXPECT_EQ(f.hides, 1);

        // Nothing left listening: neither a press, Escape nor a loss of the activation asks.
        EXPECT_FALSE(f.panel->handleMouseDown(f.panel->dismissMonitorsInstalledAt() + 10, false, false));
        EXPECT_FALSE(f.panel->handleKeyDown(Qt::Key_Escape));
        f.panel->applicationStateChanged(Qt::ApplicationInactive);
        // The press above came 10 after the installation time, outside both the panel and the
        // dock, so with the monitors in place it would have dismissed. The count of 0 therefore
        // comes from the monitors being gone, not from the rules about presses.
        EXPECT_EQ(f.dismissalRequests, 0);
    }
}

TEST(OverlayPanel, AFadeOutOvertakenByANewPresentationDoesNotHide)
{
    PanelFixture f;
    f.panel->present();
    f.panel->hide();
    // The index is noted now because finishLastFade would end whichever fade is newest after the
    // next presentation, while this test needs the end of this very fade-out to arrive late.
    const qsizetype staleFade = f.fades.started.size() - 1;
    f.panel->present();
    f.fades.finish(staleFade);
    QQuickView& window = *f.panel->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.transientParent(), &f.dock);
    // The default policy keeps the hold during the fade-out, so it was never given back here. The
    // new presentation has to go on with that hold: taking another would give 2.
    EXPECT_EQ(f.holds, 1);
    EXPECT_TRUE(f.panel->hasDismissMonitors());
    EXPECT_EQ(f.hides, 0);

    f.panel->hide();
    f.finishLastFade();
    EXPECT_FALSE(window.isVisible()) << "the latest fade-out still hides";
    EXPECT_EQ(f.holds, 0);
}

TEST(OverlayPanel, TheOpeningPressAndPressesOnThePanelOrTheDockDoNotDismiss)
{
    PanelFixture f;
    // Input seen before the presentation sets the monitors' installation time.
    QTest::mouseClick(&f.dock, Qt::LeftButton, {}, QPoint(5, 5));
    f.panel->present();
    const quint64 installedAt = f.panel->dismissMonitorsInstalledAt();
    // The table below uses installedAt - 1. The type is unsigned, so from 0 that would wrap round
    // to the largest value and turn the earlier press into a much later one.
    ASSERT_GT(installedAt, 0u);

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
        const int before = f.dismissalRequests;
        // The return value and the request have to agree. The time test is strict: a press at
        // installedAt is still the one that opened the panel, and one at installedAt + 1 can
        // dismiss it.
        EXPECT_EQ(f.panel->handleMouseDown(c.timestamp, c.insidePanel, c.onDock), c.dismisses);
        EXPECT_EQ(f.dismissalRequests - before, c.dismisses ? 1 : 0);
    }
}

TEST(OverlayPanel, RealInputReachesTheRules)
{
    PanelFixture f;
    QWindow other;
    // This window takes x 500 to 599 and y 0 to 99, clear of both the panel and the dock.
    other.setGeometry(500, 0, 100, 100);
    other.show();
    f.panel->present();
    QQuickView& window = *f.panel->window();

    const struct {
        const char* name;
        std::function<void()> input;
        int requests;
    } cases[] = {
        { "a press in the panel", [&] { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10)); }, 0 },
        { "a press on the dock", [&] { QTest::mouseClick(&f.dock, Qt::LeftButton, {}, QPoint(10, 10)); }, 0 },
        { "another key in the panel", [&] { QTest::keyClick(&window, Qt::Key_A); }, 0 },
        { "Escape in the panel", [&] { QTest::keyClick(&window, Qt::Key_Escape); }, 1 },
        { "a press in another window", [&] { QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(10, 10)); }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing hides the panel between the cases, so one presentation serves them all and the
        // count runs on. What matters is the difference each input makes.
        const int before = f.dismissalRequests;
        c.input();
        EXPECT_EQ(f.dismissalRequests - before, c.requests);
    }
}

// The same loss is reported twice. What makes the second one count is the activation of the
// panel's window, which arrives when the events are processed in between.
TEST(OverlayPanel, LosingTheActiveStateDismissesOnlyAfterThePanelWasActive)
{
    PanelFixture f;
    f.panel->present();
    f.panel->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(f.dismissalRequests, 0) << "a late loss from before the panel was active";
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.panel->window()->isActive());
    f.panel->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(f.dismissalRequests, 1);
}

namespace {

// A drawn part of the panel that takes the pointer: the rest of it lets presses through.
struct DrawnPart final : InputShapeSource {
    InputShapeArea area;
    std::optional<InputShapeArea> inputShapeArea() const override { return area; }
};

// The screen-space point of the pixel at `qt` (Qt's coordinates) on a 900 point high screen.
Point onScreen(QPoint qt) { return Point { qt.x() + 0.5, 900 - qt.y() - 0.5 }; }

} // namespace

// Presses in other applications' windows reach Palvo only through the pointer monitor: a
// press outside the panel's frame dismisses it as one in Palvo's windows does; one the
// panel's drawn part or the dock takes is left to the input filter; one that goes through
// the panel's clear part dismisses nothing and is told as such.
TEST(OverlayPanel, PressesElsewhereOnTheDesktopFollowTheRules)
{
    // Installed before the fixture is made, so that the simulated pointer is there when the panel
    // is presented and the desktop outlives the panel.
    auto desktop = SimDesktopBuilder().install();
    PanelFixture f;
    int clearPartPresses = 0;
    {
        // Replaces the fixture's panel, which was never presented and so holds nothing. This one
        // has no fader and does not dismiss on Escape or on a loss of the activation, so a change
        // in the count can come only from a press.
        OverlayPanel::Options options;
        options.place = [](QQuickView& view) { view.setGeometry(100, 300, 200, 150); };
        options.dockWindow = &f.dock;
        options.dismissesOnOutsidePress = true;
        options.requestDismissal = [&f] { ++f.dismissalRequests; };
        options.clearPartPressed = [&clearPartPresses] { ++clearPartPresses; };
        f.panel = std::make_unique<OverlayPanel>(std::move(options));
    }
    QTest::mouseClick(&f.dock, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop->pointer().activePressMonitorCount(), 0) << "nothing is watched before the presentation";
    f.panel->present();
    ASSERT_TRUE(f.panel->hasPressMonitor());
    DrawnPart drawn;
    // Covers the left half of the 200 wide panel. The press at (150, 350) is at (50, 50) within
    // the panel and lands on it; the one at (250, 350) is at (150, 50) and falls in the clear
    // half.
    drawn.area = { QRectF(0, 0, 100, 150), 0, std::nullopt };
    WindowInputShape::of(*f.panel->window()).add(&drawn);
    WindowInputShape::of(*f.panel->window()).update();
    // One past the installation time, so that later - 1 in the table is the installation time
    // itself, the latest moment that still counts as the opening press.
    const quint64 later = f.panel->dismissMonitorsInstalledAt() + 1;

    const struct {
        const char* name;
        QPoint at;
        // As the case names say, 1 is the left button, 2 the right and 4 the middle one. Left and
        // right both dismiss from outside, but through the clear part only a left press is told.
        unsigned button;
        quint64 timestamp;
        int dismissals, clearPartPresses;
    } cases[] = {
        { "a press in another application", QPoint(50, 50), 1, later, 1, 0 },
        { "a right press there", QPoint(50, 50), 2, later, 1, 0 },
        { "a middle press there", QPoint(50, 50), 4, later, 0, 0 },
        { "the press that opened the panel", QPoint(50, 50), 1, later - 1, 0, 0 },
        { "a press the drawn part takes", QPoint(150, 350), 1, later, 0, 0 },
        { "a press on the dock", QPoint(400, 720), 1, later, 0, 0 },
        { "a press through the clear part", QPoint(250, 350), 1, later, 0, 1 },
        { "a right press through the clear part", QPoint(250, 350), 2, later, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int dismissals = f.dismissalRequests;
        const int clear = clearPartPresses;
        // The simulated desktop counts y upwards from the bottom, so onScreen turns the point over
        // and aims at the middle of the pixel: the dock press at (400, 720) goes in as (400.5,
        // 179.5).
        desktop->pointer().press(onScreen(c.at), c.button, c.timestamp);
        // Lets everything the press set off run before the counts are read. Reading earlier could
        // let the cases that expect 0 pass merely because nothing had arrived yet.
        runUntilIdle();
        EXPECT_EQ(f.dismissalRequests - dismissals, c.dismissals);
        EXPECT_EQ(clearPartPresses - clear, c.clearPartPresses);
    }

    f.panel->hide();
    EXPECT_EQ(desktop->pointer().activePressMonitorCount(), 0) << "the monitor goes with the others";
    // The shape was given the address of drawn, which is destroyed before the fixture and its
    // panel, so it is taken out while both still exist.
    WindowInputShape::of(*f.panel->window()).remove(&drawn);
}

// A click through the panel's clear part into another application takes the active state
// from Palvo, with the pointer within the panel's frame: the panel stays, and a later loss
// with the pointer elsewhere dismisses it.
TEST(OverlayPanel, LosingTheActiveStateToAClickWithinTheFrameDismissesNothing)
{
    auto desktop = SimDesktopBuilder().install();
    PanelFixture f;
    QWindow other;
    other.setGeometry(500, 0, 100, 100);
    other.show();
    f.panel->present();
    QQuickView& window = *f.panel->window();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isActive());

    // Within the frame, which spans x 100 to 299 and y 300 to 449. The later point (50, 50) lies
    // to the left of it and above it.
    desktop->pointer().moveTo(onScreen(QPoint(250, 350)));
    f.panel->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(f.dismissalRequests, 0);

    // The panel takes the keyboard again, then Palvo loses it with the pointer outside.
    other.requestActivate();
    // The loss above was reported by hand, so to Qt the panel's window is still active. The
    // activation has to leave for the other window before it can come back as a new one.
    QCoreApplication::processEvents();
    window.requestActivate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isActive());
    desktop->pointer().moveTo(onScreen(QPoint(50, 50)));
    f.panel->applicationStateChanged(Qt::ApplicationInactive);
    // The total is 1 for the whole test, so neither the first loss nor the detour through the
    // other window asked for a dismissal.
    EXPECT_EQ(f.dismissalRequests, 1);
}

TEST(OverlayPanel, WithoutAFadeThePanelShowsAndHidesAtOnce)
{
    PanelFixture f(OverlayPanel::HoldRelease::whenHidden, false);
    f.panel->present();
    QQuickView& window = *f.panel->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.opacity(), 1.0) << "nothing fades it in";
    // No fade has to be finished and no events are processed after this: the window, the hold and
    // the hidden callback are all settled when the call returns.
    f.panel->hide();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(f.holds, 0);
    EXPECT_EQ(f.hides, 1);
    EXPECT_TRUE(f.fades.started.isEmpty());
}

TEST(OverlayPanel, GoingWhilePresentedReleasesTheDock)
{
    PanelFixture f;
    f.panel->present();
    ASSERT_EQ(f.holds, 1);
    // The panel is neither hidden nor done fading in, so its destruction alone has to give the
    // hold back.
    f.panel.reset();
    EXPECT_EQ(f.holds, 0);
}

TEST(OverlayPanel, ATitledPanelCanDrawItsOwnBackground)
{
    const struct {
        const char* name;
        bool transparent;
        int alpha;
    } cases[] = {
        { "an overlay lets the desktop show where it draws nothing", true, 0 },
        { "a titled tool window is opaque", false, 255 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No dock, fader or callback is set, so this also shows that a panel can be presented and
        // hidden without them.
        OverlayPanel::Options options;
        options.flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        options.transparent = c.transparent;
        OverlayPanel panel(std::move(options));
        panel.present();
        ASSERT_TRUE(panel.window()->isVisible());
        EXPECT_EQ(panel.window()->color().alpha(), c.alpha);
        // The flags given replace the frameless default. Transparency does not bring it back: the
        // first case has a clear background and still keeps its title bar.
        EXPECT_FALSE(panel.window()->flags().testFlag(Qt::FramelessWindowHint));
        panel.hide();
        EXPECT_FALSE(panel.window()->isVisible());
    }
}
