/*
 * Tests how the magnification strength ramps between 0 and 1 and when pointer moves become visible
 * to observers. The tests call the shared service, step the test run loop by hand with tick,
 * runRampToEnd or advance, and compare the outcome with a formula or with counted changes.
 * Strength, pointer location and timers live in the service and the run loop, so the order of
 * moves, ticks and checks within a test matters. Times are in seconds, and some checks rely on the
 * clock starting at 0.
 */
#include "dock_model/DockMagnificationService.h"
#include "foundation/Observation.h"
#include "foundation/Shared.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace palvo;
using palvo::test::runLoop;

namespace {

// Asked for afresh on each use, because SharedInstances::resetForTesting destroys the service; a
// reference kept across it would dangle.
DockMagnificationService& magnification() { return DockMagnificationService::shared(); }

double now() { return runLoop().now(); }

// The strength expected `elapsed` seconds into a ramp from 0 to 1, a quadratic ease-out: fast at
// first, slowing towards 1. At 0.05 s, t is 1/3 and the result 1 - 4/9 = 5/9; at 0.1 s it is 8/9.
// The clamp keeps it at 1 once the duration is over, where the bare parabola would fall again.
double eased(double elapsed)
{
    const double t = std::clamp(elapsed / DockMagnificationService::rampDuration, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t);
}

// Runs `count` ticks of the ramp timer.
void tick(int count = 1)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(runLoop().runNextTimer()) << "the ramp timer stopped early";
}

// Runs the ramp timer until no timer is left; returns the time the last tick ran.
double runRampToEnd()
{
    // The bound of 1000 keeps a timer that never stops from hanging the test. With no timer
    // pending the loop runs nothing and the current time is returned.
    for (int guard = 0; guard < 1000 && runLoop().runNextTimer(); ++guard) {
    }
    return now();
}

// Counts the changes of the tracked magnification state, re-arming after each one.
// The counts outlive the counter, so a registration still armed when it goes away is harmless.
class ChangeCounter {
public:
    ChangeCounter()
    {
        arm(counts_, [] { (void)magnification().strength(); }, &Counts::strength);
        arm(counts_, [] { (void)magnification().pointerLocation(); }, &Counts::pointer);
    }
    ~ChangeCounter() { counts_->active = false; }
    int strengthChanges() const { return counts_->strength; }
    int pointerChanges() const { return counts_->pointer; }

private:
    struct Counts {
        int strength = 0;
        int pointer = 0;
        bool active = true;
    };
    // Static, and holding the counts by shared pointer, so the callback never touches the counter
    // itself. A registration reports one change only, so the callback has to arm the next one;
    // without that a count would stop at 1. The member pointer lets one function serve both
    // counts.
    static void arm(std::shared_ptr<Counts> counts, void (*read)(), int Counts::*field)
    {
        withObservationTracking(read, [counts, read, field] {
            // Returning here also skips the re-arming, so the chain ends with the first change
            // after the counter is gone.
            if (!counts->active)
                return;
            ++((*counts).*field);
            arm(counts, read, field);
        });
    }
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// Slack for times that are sums of many timer steps and so carry rounding errors.
constexpr double tickEps = 1e-9;

} // namespace

TEST(DockMagnificationRamp, AtRestNoTimerRunsAndRampingToZeroDoesNothing)
{
    EXPECT_EQ(magnification().strength(), 0);
    EXPECT_FALSE(magnification().pointerLocation());
    magnification().rampStrengthToZero();
    magnification().pointerExited();
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
    runLoop().advance(1);
    EXPECT_EQ(magnification().strength(), 0);
}

TEST(DockMagnificationRamp, EnteringEasesOutToOneIn015sThenStopsTheTimerAndKeepsThePointer)
{
    ChangeCounter changes;
    magnification().pointerMoved({ 100, 40 }, true);
    EXPECT_EQ(runLoop().pendingTimers(), 1u);
    EXPECT_EQ(magnification().strength(), 0) << "the first step comes from the timer";

    double previous = 0;
    while (magnification().strength() < 1) {
        tick();
        if (now() < DockMagnificationService::rampDuration - tickEps) {
            EXPECT_NEAR(magnification().strength(), eased(now()), 1e-12) << "at " << now();
            EXPECT_GT(magnification().strength(), previous);
            previous = magnification().strength();
        }
    }
    EXPECT_EQ(magnification().strength(), 1.0);
    EXPECT_GE(now(), DockMagnificationService::rampDuration - tickEps);
    EXPECT_LE(now(), DockMagnificationService::rampDuration + DockMagnificationService::rampInterval + tickEps);
    EXPECT_EQ(runLoop().pendingTimers(), 0u) << "no timer at rest";
    EXPECT_EQ(magnification().pointerLocation(), (Point { 100, 40 }));
    EXPECT_EQ(changes.pointerChanges(), 1);
    EXPECT_GE(changes.strengthChanges(), 8);

    magnification().rampStrength(1);
    EXPECT_EQ(runLoop().pendingTimers(), 0u) << "a ramp to the target already reached starts nothing";
}

TEST(DockMagnificationRamp, EndsOnTheStepThatReachesItsDurationWhereverItStarts)
{
    // Nine steps of 1/60 s make the 0.15 s; summed from some start times they fall a
    // hair short of it (0.1 + 9/60 gives a ramp fraction of 0.9999999999999998).
    const int stepsToEnd = int(std::lround(DockMagnificationService::rampDuration / DockMagnificationService::rampInterval));
    for (const double start : { 0.0, 0.1, 0.35, 1.7, 12.05 }) {
        SCOPED_TRACE(start);
        SharedInstances::resetForTesting();
        runLoop().advance(start - now());
        magnification().pointerMoved({ 10, 10 }, true);
        // tick fails if the timer stops before the ninth step, and the check for no pending timer
        // fails if the ramp needs a tenth, so the end is pinned to one step.
        tick(stepsToEnd);
        EXPECT_EQ(magnification().strength(), 1.0);
        EXPECT_EQ(runLoop().pendingTimers(), 0u) << "the ramp ended on its last step";
        magnification().pointerExited();
        tick(stepsToEnd);
        EXPECT_EQ(magnification().strength(), 0.0);
        EXPECT_EQ(runLoop().pendingTimers(), 0u);
        EXPECT_FALSE(magnification().pointerLocation()) << "the pointer goes when the ramp to 0 ends";
    }
}

// Repeating the target must leave the ramp's start alone. After six steps the strength is 8/9; the
// seventh step of the same ramp gives 1 - 4/81 = 0.951, whereas a ramp begun anew from 8/9 would
// only reach 0.912 there.
TEST(DockMagnificationRamp, RampingAgainToTheSameTargetDoesNotRestartTheRamp)
{
    magnification().rampStrength(1);
    tick(6); // 0.1 s in
    const double halfway = magnification().strength();
    magnification().rampStrength(1);
    magnification().pointerMoved({ 5, 5 }, true);
    EXPECT_EQ(runLoop().pendingTimers(), 1u);
    tick();
    EXPECT_NEAR(magnification().strength(), eased(now()), 1e-12) << "still the ramp that started at 0";
    EXPECT_GT(magnification().strength(), halfway);
    EXPECT_LE(runRampToEnd(), DockMagnificationService::rampDuration + DockMagnificationService::rampInterval + tickEps);
    EXPECT_EQ(magnification().strength(), 1.0);
}

TEST(DockMagnificationRamp, LeavingHalfwayRampsDownFromTheStrengthReachedAndClearsThePointerAtTheEnd)
{
    magnification().pointerMoved({ 30, 10 }, true);
    tick(3); // 0.05 s into the ramp to 1
    const double reached = magnification().strength();
    EXPECT_NEAR(reached, 1 - (1 - 1.0 / 3) * (1 - 1.0 / 3), 1e-9);

    const double leftAt = now();
    magnification().pointerExited();
    EXPECT_EQ(runLoop().pendingTimers(), 1u) << "the running timer is reused";
    // The ramp down scales the same curve by the strength it starts from and still takes the full
    // 0.15 s. It starts at 5/9 here, so its first step gives 5/9 * 64/81 = 0.439.
    tick();
    EXPECT_NEAR(magnification().strength(), reached * (1 - eased(now() - leftAt)), 1e-12);

    // Every tick due before the ramp's 0.15 s are up.
    while (now() + runLoop().secondsUntilNextTimer() - leftAt < DockMagnificationService::rampDuration - 1e-6) {
        // The loop condition looks ahead to when the next timer is due, so the tick that clears
        // the pointer is left to runRampToEnd. The 1e-6 keeps a last step that rounding puts a
        // hair early from being taken for one before the end.
        tick();
        EXPECT_GT(magnification().strength(), 0);
        EXPECT_EQ(magnification().pointerLocation(), (Point { 30, 10 })) << "the pointer stays while the strength eases out";
    }
    const double endedAt = runRampToEnd();
    EXPECT_GE(endedAt - leftAt, DockMagnificationService::rampDuration - tickEps);
    EXPECT_LE(endedAt - leftAt, DockMagnificationService::rampDuration + DockMagnificationService::rampInterval + tickEps);
    EXPECT_EQ(magnification().strength(), 0.0);
    EXPECT_FALSE(magnification().pointerLocation());
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
}

TEST(DockMagnificationRamp, LeavingTheChromeBandRampsToZeroLikeExiting)
{
    magnification().pointerMoved({ 30, 10 }, true);
    runRampToEnd();
    magnification().pointerMoved({ 30, -50 }, false);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 30, 10 })) << "a pointer outside the band is not stored";
    runRampToEnd();
    EXPECT_EQ(magnification().strength(), 0.0);
    EXPECT_FALSE(magnification().pointerLocation());
}

// The ramp goes from 0 to 0.00005, so no step gets further than that from the published 0. It must
// still end and stop its timer, though the strength never equals its target.
TEST(DockMagnificationRamp, ChangesWithinTheToleranceAreNeverPublished)
{
    ChangeCounter changes;
    magnification().rampStrength(0.00005);
    runRampToEnd();
    EXPECT_EQ(magnification().strength(), 0.0) << "every step and the final snap lie within 1e-4";
    EXPECT_EQ(changes.strengthChanges(), 0);
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
}

TEST(DockMagnificationRamp, ATargetThatIsNotANumberIsIgnored)
{
    // Comparisons with NaN are false, so a ramp to it could never be seen to arrive; the call has
    // to leave both timer and strength alone.
    magnification().rampStrength(std::nan(""));
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
    EXPECT_EQ(magnification().strength(), 0.0);
}

TEST(DockMagnificationRamp, TheTimerGoesAwayWithTheService)
{
    magnification().rampStrength(1);
    tick(2);
    SharedInstances::resetForTesting();
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
    runLoop().advance(1); // nothing left to fire into a destroyed magnification
}

// The threshold is 0.25, and meeting it exactly in either coordinate is enough: 10.2 is 0.2 away
// in both and is dropped, while 10.25 in x alone is stored. 10, 10.25 and 9.75 have exact binary
// values, so the boundary cases do not hang on rounding.
TEST(DockMagnificationPointer, MovesUnderAQuarterPointInBothCoordinatesAreNotStored)
{
    struct Case {
        Point next;
        bool stored;
    };
    const Case cases[] = {
        { { 10.2, 10.2 }, false },
        { { 9.8, 9.8 }, false },
        { { 10.25, 10 }, true },
        { { 10, 9.75 }, true },
        { { 10, 10 }, false },
    };
    for (const Case& c : cases) {
        // Gives each case the same starting point. The counter is made after it, so that this
        // store is not counted.
        magnification().setPointerLocation(Point { 10, 10 });
        ChangeCounter changes;
        EXPECT_EQ(magnification().updatePointerLocation(c.next), c.stored) << c.next;
        EXPECT_EQ(magnification().pointerLocation(), (c.stored ? c.next : Point { 10, 10 })) << c.next;
        EXPECT_EQ(changes.pointerChanges(), c.stored ? 1 : 0) << c.next;
    }

    magnification().setPointerLocation(std::nullopt);
    EXPECT_TRUE(magnification().updatePointerLocation({ 0, 0 })) << "the first location is always stored";
}

// Distance is measured from the stored location, not from the last event. 50.25 is only 0.05 from
// the dropped 50.2 but 0.25 from the stored 50, so it is stored; slow movement thus adds up
// instead of being lost.
TEST(DockMagnificationPointer, TwoEventsAFifthOfAPointApartStoreOnlyTheFirst)
{
    const double frame = DockMagnificationService::rampInterval;
    magnification().pointerMoved({ 0, 20 }, true);
    runRampToEnd();
    runLoop().advance(1);
    magnification().pointerMoved({ 50, 20 }, true);
    runLoop().advance(frame);
    magnification().pointerMoved({ 50.2, 20.2 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 50, 20 }));
    runLoop().advance(frame);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 50, 20 }));
    magnification().pointerMoved({ 50.25, 20.2 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 50.25, 20.2 }));
}

TEST(DockMagnificationPointer, MovesFasterThanTheDockDrawsArePublishedOncePerIntervalEndingWhereThePointerStopped)
{
    const double frame = DockMagnificationService::rampInterval;
    // Magnified at full strength: no ramp publishes the pointer here.
    magnification().pointerMoved({ 0, 5 }, true);
    runRampToEnd();
    runLoop().advance(1);
    ChangeCounter changes;
    magnification().pointerMoved({ 10, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 10, 5 })) << "the first move after a quiet interval shows at once";
    EXPECT_EQ(changes.pointerChanges(), 1);

    // A burst within one interval waits; the first move after it is published at once,
    // standing for the burst.
    runLoop().advance(frame / 3);
    magnification().pointerMoved({ 20, 5 }, true);
    magnification().pointerMoved({ 30, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 10, 5 }));
    runLoop().advance(frame / 3);
    magnification().pointerMoved({ 35, 5 }, true);
    // The three waits add up to one interval and a microsecond since 10 was published, so the move
    // to 40 is the first that may show. 20, 30 and 35 never do.
    runLoop().advance(frame / 3 + 1e-6);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 10, 5 })) << "no timer of its own while the pointer moves";
    magnification().pointerMoved({ 40, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 40, 5 }));
    EXPECT_EQ(changes.pointerChanges(), 2);

    // The pointer stops with a move waiting: that move is published once it rests.
    runLoop().advance(frame / 2);
    magnification().pointerMoved({ 45, 5 }, true);
    // The delay counts from the publication of 40, not from the move to 45: the half interval
    // already gone is taken off, and the two waits end 1e-6 before and 1e-6 after the deadline.
    runLoop().advance(DockMagnificationService::pointerRestDelay - frame / 2 - 1e-6);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 40, 5 })) << "not before it rests";
    runLoop().advance(2e-6);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 45, 5 }));
    EXPECT_EQ(changes.pointerChanges(), 3);

    // Leaving with a move still waiting shows where the pointer left, at once.
    magnification().pointerMoved({ 50, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 45, 5 }));
    magnification().pointerExited();
    EXPECT_EQ(magnification().pointerLocation(), (Point { 50, 5 }));
    EXPECT_EQ(changes.pointerChanges(), 4);

    // After the ramp down the location is cleared and no waiting move brings it back.
    runLoop().advance(1);
    EXPECT_FALSE(magnification().pointerLocation());
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
}

TEST(DockMagnificationPointer, WhileARampRunsItsStepsPublishThePointerWithTheStrength)
{
    ChangeCounter changes;
    magnification().pointerMoved({ 10, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 10, 5 })) << "the move that starts the ramp shows at once";

    // Moves between two steps wait for the next one, however long after the last
    // publication they come; that step publishes the newest with the strength.
    const double step = DockMagnificationService::rampInterval;
    int steps = 0;
    // Each pass makes two moves, half and three quarters of the way to the next step, and leaves
    // the last quarter to tick, so the advances do not fire the timer themselves. The loop ends
    // with the ramp, as the step that reaches 1 leaves no timer behind.
    for (double x = 20; runLoop().pendingTimers() > 0; x += 10) {
        runLoop().advance(step / 2);
        magnification().pointerMoved({ x, 5 }, true);
        runLoop().advance(step / 4);
        magnification().pointerMoved({ x + 5, 5 }, true);
        EXPECT_EQ(runLoop().pendingTimers(), 1u) << "no timer beside the ramp's";
        const Point before = *magnification().pointerLocation();
        const int strengthChanges = changes.strengthChanges();
        tick();
        ++steps;
        EXPECT_EQ(magnification().pointerLocation(), (Point { x + 5, 5 })) << "at step " << steps;
        EXPECT_NE(*magnification().pointerLocation(), before);
        EXPECT_EQ(changes.strengthChanges(), strengthChanges + 1) << "the step moved the strength too";
    }
    EXPECT_EQ(magnification().strength(), 1.0);
    // One publication for the move that started the ramp and one for each step; the two moves of a
    // pass count as one.
    EXPECT_EQ(changes.pointerChanges(), 1 + steps);

    // At rest, the pacing of its own takes over: a move an interval later shows at once.
    runLoop().advance(DockMagnificationService::rampInterval + 1e-6);
    magnification().pointerMoved({ 300, 5 }, true);
    EXPECT_EQ(magnification().pointerLocation(), (Point { 300, 5 }));
}
