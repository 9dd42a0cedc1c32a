/*
 * Checks one-shot tracking: a first closure runs at once, and a second is armed as the handler for
 * the tracked values the first one read. A set that changes such a value calls the handler within
 * the call, on the writer's thread, before the new value is stored, and that spends the
 * registration. The result of withObservationTracking tells whether anything was registered.
 * Handlers here mostly just count calls, so a test can tell no call from one and one from two.
 */
#include "foundation/Observation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace palvo;

namespace {
// A small model with tracked properties and a computed getter.
struct Model {
    ObservationRegistrar registrar;
    Tracked<int> a { registrar, 1 };
    Tracked<int> b { registrar, 2 };
    Tracked<double> real { registrar, 0.0 };
    // A computed value needs no registration of its own: calling it inside a tracked closure reads
    // a and b through get, and those reads are what is tracked.
    int sum() const { return a.get() + b.get(); }
};
} // namespace

TEST(Observation, HandlerRunsOnceBeforeTheFirstChangeOfAnyPropertyRead)
{
    Model model;
    int calls = 0;
    // No value the model takes is -1, so it would show that the handler never ran.
    int seenDuringCall = -1;
    EXPECT_TRUE(withObservationTracking([&] { (void)model.sum(); }, [&] {
        ++calls;
        seenDuringCall = model.a.peek();
    }));
    // Two values were read, yet they share a single registration. That is why the change of a
    // below also ends the tracking of b.
    EXPECT_EQ(model.registrar.armedRegistrationCount(), 1);

    model.a.set(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenDuringCall, 1) << "the handler runs before the new value is stored";
    EXPECT_EQ(model.a.peek(), 10);

    model.b.set(20);
    model.a.set(11);
    EXPECT_EQ(calls, 1) << "the registration is spent after firing";
    EXPECT_EQ(model.registrar.armedRegistrationCount(), 0);
}

TEST(Observation, EqualWritesStoreNothingAndNotifyNobody)
{
    Model model;
    int calls = 0;
    withObservationTracking([&] { (void)model.a.get(); }, [&] { ++calls; });
    // The value is already 1, so this write leaves the registration armed, and the write of 2
    // after it can still call the handler.
    EXPECT_FALSE(model.a.set(1));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(model.a.set(2));
    EXPECT_EQ(calls, 1);
}

TEST(Observation, NaNNeverEqualsSoEveryNaNWriteNotifies)
{
    Model model;
    // Puts a NaN in place before tracking starts, so the write under test is NaN over NaN. The two
    // compare unequal, so it counts as a change.
    model.real.setSilently(std::nan(""));
    int calls = 0;
    withObservationTracking([&] { (void)model.real.get(); }, [&] { ++calls; });
    EXPECT_TRUE(model.real.set(std::nan("")));
    EXPECT_EQ(calls, 1);
}

TEST(Observation, UnreadPropertiesAndUntrackedReadsRegisterNothing)
{
    Model model;
    int calls = 0;
    EXPECT_FALSE(withObservationTracking([&] { (void)model.a.peek(); }, [&] { ++calls; }));
    EXPECT_EQ(model.registrar.armedRegistrationCount(), 0);

    withObservationTracking([&] { (void)model.a.get(); }, [&] { ++calls; });
    // The closure read only a, so a change of b reaches no handler.
    model.b.set(5);
    EXPECT_EQ(calls, 0);
}

// The one read of b counts for both scopes, so a single write calls each handler once.
TEST(Observation, NestedTrackingScopesAlsoCountForTheOuterScope)
{
    Model model;
    int outer = 0;
    int inner = 0;
    withObservationTracking([&] {
        withObservationTracking([&] { (void)model.b.get(); }, [&] { ++inner; });
    }, [&] { ++outer; });
    model.b.set(3);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

// A tracked closure that answers with work of its own: what the work reads is not observed,
// by the closure's scope or any around it.
TEST(Observation, ReadsWithoutTrackingRegisterNothing)
{
    Model model;
    int calls = 0;
    withObservationTracking([&] {
        (void)model.a.get();
        withoutObservationTracking([&] {
            (void)model.b.get();
            // This scope inside the untracked part reads b as well, and that read must not reach
            // the outer handler either.
            withObservationTracking([&] { (void)model.b.get(); }, [] {});
        });
    }, [&] { ++calls; });
    model.b.set(5);
    EXPECT_EQ(calls, 0) << "b was read without tracking";
    model.a.set(5);
    EXPECT_EQ(calls, 1) << "a, read before, still is tracked";
    EXPECT_FALSE(withObservationTracking([&] { withoutObservationTracking([&] { (void)model.a.get(); }); }, [] {}));
}

TEST(Observation, RegistrationGoesAwayWithTheObservedObject)
{
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> weak = alive;
    {
        Model model;
        withObservationTracking([&] { (void)model.a.get(); }, [captured = alive] { ++*captured; });
        // The handler's copy is now the only owner, so the weak pointer expires exactly when the
        // handler is destroyed.
        alive.reset();
        EXPECT_FALSE(weak.expired()) << "the armed handler keeps what it captured";
    }
    EXPECT_TRUE(weak.expired()) << "the handler is released with the object, never called";
}

TEST(Observation, ChangeOnAnotherThreadCallsTheHandlerOnThatThread)
{
    Model model;
    std::thread::id handlerThread;
    withObservationTracking([&] { (void)model.a.get(); }, [&] { handlerThread = std::this_thread::get_id(); });
    std::thread::id writer;
    std::thread thread([&] {
        writer = std::this_thread::get_id();
        model.a.set(42);
    });
    // Both ids are plain variables written on the other thread; they may be read only after the
    // join.
    thread.join();
    EXPECT_EQ(handlerThread, writer);
}
