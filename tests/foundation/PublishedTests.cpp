/*
 * Checks the order and timing in which values reach subscribers of a Published value, a
 * PassthroughSubject and the operators chained on them. Plain sinks run inside set or send, so
 * those tests assert straight away. With receiveOnMain or debounce, delivery waits until the test
 * drives the run loop through runUntilIdle or advance. The sink's token is kept in a local
 * throughout, and cancelling it must also stop values already on their way.
 */
#include "foundation/Published.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::runLoop;
using palvo::test::runUntilIdle;

TEST(Published, NewSubscriberGetsTheCurrentValueThenEveryAssignmentBeforeItIsStored)
{
    Published<int> value(1);
    std::vector<std::pair<int, int>> seen; // (delivered, stored at delivery)
    auto token = value.sink([&](const int& v) { seen.emplace_back(v, value.get()); });
    value.set(2);
    value.set(2); // equal values are told too
    // Subscribing delivers 1 with 1 stored. The first set(2) is delivered while get() still
    // returns 1, hence {2, 1}, and the second finds 2 already stored, hence {2, 2}.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> { { 1, 1 }, { 2, 1 }, { 2, 2 } }));

    EXPECT_FALSE(value.setIfChanged(2));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Published, ReceiveOnMainDeliversEachValueAsItsOwnJobInOrder)
{
    Published<int> value(0);
    std::vector<int> seen;
    int jobsBefore = 0;
    // The current value 0 is queued like the later ones rather than handed over inside sink, so
    // seen stays empty until the loop runs.
    auto token = value.publisher().receiveOnMain().sink([&](const int& v) { seen.push_back(v); });
    value.set(1);
    value.set(2);
    EXPECT_TRUE(seen.empty());
    jobsBefore = static_cast<int>(runLoop().pendingJobs());
    EXPECT_EQ(jobsBefore, 3) << "current value plus two assignments, never coalesced";
    runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2 }));
}

TEST(Published, CancelledSubscriptionReceivesNothingMoreEvenWhenValuesAreQueued)
{
    Published<int> value(0);
    std::vector<int> seen;
    auto token = value.publisher().receiveOnMain().sink([&](const int& v) { seen.push_back(v); });
    value.set(1);
    // Deliveries of 0 and 1 are already queued here, so cancelling has to silence those as well as
    // the later 2.
    token.cancel();
    value.set(2);
    runUntilIdle();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(Published, SubscriberMayCancelAnotherWhileBeingTold)
{
    PassthroughSubject<int> subject;
    std::vector<std::string> calls;
    // Declared ahead of the first sink because that closure captures it by reference, and filled
    // in only after both subscriptions exist.
    Cancellable second;
    auto first = subject.sink([&](const int&) {
        calls.push_back("first");
        // Runs in the middle of send(1), before the second subscriber's turn, so delivery must
        // notice a cancellation made during the same round.
        second.cancel();
    });
    second = subject.sink([&](const int&) { calls.push_back("second"); });
    subject.send(1);
    EXPECT_EQ(calls, std::vector<std::string> { "first" });
}

TEST(Published, Operators)
{
    PassthroughSubject<int> subject;
    PassthroughSubject<int> other;
    std::vector<std::string> seen;
    // Merging first makes removeDuplicates compare across both subjects. The merged stream 1 1 2 2
    // 3 3 5 4 becomes 1 2 3 5 4, dropFirst removes the 1, and the filter removes the 5.
    auto token = Publisher<int>::merge({ subject.publisher(), other.publisher() })
                     .removeDuplicates()
                     .dropFirst()
                     .filter([](int v) { return v != 5; })
                     .map([](int v) { return std::to_string(v); })
                     .sink([&](const std::string& s) { seen.push_back(s); });
    for (int v : { 1, 1, 2, 2, 3 })
        subject.send(v);
    other.send(3);
    other.send(5);
    other.send(4);
    EXPECT_EQ(seen, (std::vector<std::string> { "2", "3", "4" }));
}

TEST(Published, DebounceDeliversTheLatestValueAfterAQuietPeriod)
{
    PassthroughSubject<int> subject;
    std::vector<std::pair<int, double>> seen;
    auto token = subject.publisher().debounce(0.18).sink([&](const int& v) { seen.emplace_back(v, RunLoop::main().now()); });
    subject.send(1);
    runLoop().advance(0.1);
    // Sent at 0.1, this restarts the 0.18 wait and replaces the 1. Nothing is due at 0.2, and
    // delivery comes at 0.1 + 0.18 = 0.28, during the third advance.
    subject.send(2);
    runLoop().advance(0.1);
    EXPECT_TRUE(seen.empty());
    runLoop().advance(0.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 2);
    EXPECT_NEAR(seen[0].second, 0.28, 1e-9);
    EXPECT_EQ(runLoop().pendingTimers(), 0u);

    subject.send(3);
    token.cancel();
    runLoop().advance(1.0);
    EXPECT_EQ(seen.size(), 1u);
}

// A subscriber told synchronously may end the life of the value's owner (a list
// dropping the item whose flag just turned off); the assignment in progress must
// not touch the destroyed owner.
TEST(Published, SubscriberMayDestroyTheOwnerWhileBeingTold)
{
    struct Item {
        Published<std::string> title { "draft" };
    };
    auto item = std::make_unique<Item>();
    std::vector<std::string> seen;
    auto token = item->title.sink([&](const std::string& title) {
        seen.push_back(title);
        // The sink is first called with "draft" while subscribing, so the check keeps the item
        // alive until the assignment below.
        if (title == "closed")
            item.reset();
    });
    item->title.set("closed");
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string> { "draft", "closed" }));
    // The token outlives the Published it came from, and cancelling it then must be harmless.
    token.cancel();
}
