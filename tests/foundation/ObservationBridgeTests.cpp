/*
 * Checks a loop that runs a body at once, notes which tracked values it read, and runs it again
 * from the main run loop after one of them changes. Tests mostly follow one path: observe, set,
 * then drain the loop with runUntilIdle before looking at what the body recorded. Until that drain
 * a change has only queued a job. The returned token decides how long the loop lives, so tests
 * hold it in a local while they want reruns.
 */
#include "foundation/Observation.h"
#include "foundation/ObservationBridge.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <thread>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {
// The registrar stands first because members are built in declaration order and the tracked values
// are constructed from it.
struct BridgedModel {
    ObservationRegistrar registrar;
    Tracked<int> a { registrar, 0 };
    Tracked<int> b { registrar, 0 };
    Tracked<bool> useB { registrar, false };
};

class ObservationBridgeTest : public ::testing::Test {
protected:
    BridgedModel model;
    std::vector<int> seen; // value of `a` at each run
    // The body captures the fixture, which outlives any token held as a local in a test.
    Cancellable observeA()
    {
        return ObservationBridge::observe([this] { seen.push_back(model.a.get()); });
    }
};
} // namespace

TEST_F(ObservationBridgeTest, ObserveReturnsOnlyAfterTheBodyRanOnce)
{
    auto token = observeA();
    EXPECT_EQ(seen, std::vector<int> { 0 });
}

TEST_F(ObservationBridgeTest, ChangeOnMainThreadRerunsLaterAsASeparateJobSeeingTheNewValue)
{
    auto token = observeA();
    model.a.set(1);
    EXPECT_EQ(seen.size(), 1u) << "the body never runs inside the setter";
    runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int> { 0, 1 }));
}

// The first set spends the registration and queues the job; the next two find nothing armed. The
// job reads the value only when it runs, so it records 3, and 1 and 2 are never seen.
TEST_F(ObservationBridgeTest, ChangesBeforeTheRerunCoalesceIntoOne)
{
    auto token = observeA();
    model.a.set(1);
    model.a.set(2);
    model.a.set(3);
    runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int> { 0, 3 }));
    model.a.set(4);
    runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int> { 0, 3, 4 })) << "the loop re-arms after each run";
}

TEST_F(ObservationBridgeTest, ChangeOnABackgroundThreadRerunsOnTheMainThread)
{
    bool onMain = false;
    auto token = ObservationBridge::observe([&] {
        (void)model.a.get();
        onMain = isMainThread();
    });
    // The initial run already set the flag on this thread, so it is cleared to let only a rerun
    // set it.
    onMain = false;
    std::thread([&] { model.a.set(7); }).join();
    EXPECT_FALSE(onMain);
    runUntilIdle();
    EXPECT_TRUE(onMain);
}

TEST_F(ObservationBridgeTest, CancelledOrDestroyedTokenEndsTheLoop)
{
    auto cancelled = observeA();
    cancelled.cancel();
    model.a.set(1);
    runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
    // The first change spent the registration left armed by the initial run; a second one shows
    // that no other took its place.
    model.a.set(2);
    runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(model.registrar.armedRegistrationCount(), 0) << "nothing is registered again";

    // The model still holds 2 from above, so a fresh observation starts with 2, and the 3 set
    // later must not appear.
    seen.clear();
    {
        auto destroyed = observeA();
    }
    model.a.set(3);
    runUntilIdle();
    EXPECT_EQ(seen, std::vector<int> { 2 }) << "only the initial run";
}

TEST_F(ObservationBridgeTest, CancellingAfterTheRerunWasQueuedPreventsIt)
{
    auto token = observeA();
    model.a.set(1);
    // The job is already in the queue, so the cancel comes too late to prevent the queueing and
    // has to stop the run itself.
    EXPECT_EQ(test::runLoop().pendingJobs(), 1u);
    token.cancel();
    runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ObservationBridgeTest, BodyThatCancelsItsOwnTokenCompletesThatRunThenEnds)
{
    Cancellable token;
    int runs = 0;
    bool completed = false;
    token = ObservationBridge::observe([&] {
        ++runs;
        (void)model.a.get();
        // The first run happens inside observe, before its result is assigned to the token, so
        // only from the second run on does cancelling reach this loop.
        if (runs == 2) {
            token.cancel();
            completed = true;
        }
    });
    model.a.set(1);
    runUntilIdle();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(completed);
    model.a.set(2);
    runUntilIdle();
    EXPECT_EQ(runs, 2);
}

// A rerun needs a value that was read. With none, nothing is armed and the loop ends although the
// token is still held.
TEST_F(ObservationBridgeTest, BodyThatReadsNothingRunsExactlyOnce)
{
    int runs = 0;
    auto token = ObservationBridge::observe([&] { ++runs; });
    model.a.set(1);
    runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(model.registrar.armedRegistrationCount(), 0);
}

TEST_F(ObservationBridgeTest, TrackedSetFollowsTheLatestRun)
{
    std::vector<int> values;
    auto token = ObservationBridge::observe([&] {
        values.push_back(model.useB.get() ? model.b.get() : model.a.get());
    });
    // The first run read useB and a, the second reads useB and b, which is still 0, so the values
    // are now 0 and 0.
    model.useB.set(true);
    runUntilIdle();
    ASSERT_EQ(values.size(), 2u);

    model.a.set(5); // only the first run read `a`
    runUntilIdle();
    EXPECT_EQ(values.size(), 2u);

    model.b.set(9);
    runUntilIdle();
    EXPECT_EQ(values, (std::vector<int> { 0, 0, 9 }));
}

TEST_F(ObservationBridgeTest, BodyAndCapturesAreReleasedWhenTheLoopEnds)
{
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> weak = capture;
    auto token = ObservationBridge::observe([this, capture] { (void)model.a.get(); });
    // Leaves the copy inside the body as the only owner, so the weak pointer tells when the body
    // is destroyed.
    capture.reset();
    token.cancel();
    EXPECT_FALSE(weak.expired()) << "an armed registration still holds the body";
    model.a.set(1);
    runUntilIdle();
    EXPECT_TRUE(weak.expired());
}
