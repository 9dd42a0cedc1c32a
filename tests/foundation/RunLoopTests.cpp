#include "foundation/ManualRunLoop.h"
#include "foundation/QtRunLoop.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

using namespace palvo;
using palvo::test::runLoop;

TEST(ManualRunLoop, PostIsFifoAndNeverRunsInsideTheCaller)
{
    std::vector<int> order;
    postToMain([&] {
        order.push_back(1);
        postToMain([&] { order.push_back(3); });
        order.push_back(2);
    });
    postToMain([&] { order.push_back(4); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(runLoop().runUntilIdle(), 3);
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 4, 3 }));
}

TEST(ManualRunLoop, AdvanceFiresDueTimersInTimeOrderAndRunsWhatTheyPost)
{
    std::vector<std::string> events;
    auto late = RunLoop::main().schedule(2.0, [&] { events.push_back("late@" + std::to_string(RunLoop::main().now())); });
    auto early = RunLoop::main().schedule(0.5, [&] {
        events.push_back("early");
        postToMain([&] { events.push_back("posted-by-early"); });
    });
    auto sameTimeSecond = RunLoop::main().schedule(0.5, [&] { events.push_back("early-second"); });

    runLoop().advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string> { "early", "posted-by-early", "early-second" }));
    EXPECT_DOUBLE_EQ(runLoop().now(), 1.0);

    runLoop().advance(1.0);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3], "late@2.000000") << "a timer sees the clock at its own due time";
}

TEST(ManualRunLoop, RepeatingTimerFiresEachIntervalUntilCancelled)
{
    int ticks = 0;
    auto token = RunLoop::main().scheduleRepeating(0.25, [&] { ++ticks; });
    runLoop().advance(1.0);
    EXPECT_EQ(ticks, 4);
    token.cancel();
    runLoop().advance(1.0);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
}

TEST(ManualRunLoop, DroppingTheTokenCancelsAOneShotTimer)
{
    bool fired = false;
    {
        auto token = RunLoop::main().schedule(0.1, [&] { fired = true; });
    }
    runLoop().advance(1.0);
    EXPECT_FALSE(fired);
}

TEST(ManualRunLoop, TimerCancelledByAnEarlierTimerInTheSameAdvanceDoesNotFire)
{
    bool secondFired = false;
    Cancellable second;
    auto first = RunLoop::main().schedule(0.1, [&] { second.cancel(); });
    second = RunLoop::main().schedule(0.2, [&] { secondFired = true; });
    runLoop().advance(1.0);
    EXPECT_FALSE(secondFired);
}

// A cancelled timer lets go of its job, and with it of what the job captured, whose
// destructor may well use the run loop (post a clean-up, cancel another timer).
TEST(ManualRunLoop, ACancelledTimerReleasesItsJobOutsideTheLoop)
{
    struct PostsWhenDestroyed {
        std::vector<std::string>* events;
        ~PostsWhenDestroyed()
        {
            postToMain([events = events] { events->push_back("clean-up"); });
        }
    };
    std::vector<std::string> events;
    auto owner = std::make_shared<PostsWhenDestroyed>(&events);
    auto timer = RunLoop::main().schedule(1.0, [owner] {});
    owner.reset();
    timer.cancel();

    EXPECT_EQ(runLoop().pendingTimers(), 0u);
    runLoop().advance(2.0);
    EXPECT_EQ(events, std::vector<std::string> { "clean-up" });
}

TEST(ManualRunLoop, JobsPostedFromAnotherThreadRunOnTheMainThread)
{
    bool ranOnMain = false;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        postToMain([&] { ranOnMain = isMainThread(); });
    });
    worker.join();
    runLoop().runUntilIdle();
    EXPECT_TRUE(ranOnMain);
}

// A background task that finishes as the process ends posts after the main loop was
// taken away: its result is dropped, the process is not aborted.
TEST(ManualRunLoop, APostAfterTheLoopWentIsDropped)
{
    const std::shared_ptr<ManualRunLoop> loop = std::make_shared<ManualRunLoop>();
    RunLoop::install(loop);
    RunLoop::install(nullptr);
    bool ran = false;
    std::thread worker([&] { postToMain([&] { ran = true; }); });
    worker.join();
    loop->runUntilIdle();
    EXPECT_FALSE(ran);
    RunLoop::install(loop);
    postToMain([&] { ran = true; });
    loop->runUntilIdle();
    EXPECT_TRUE(ran) << "a loop installed again takes posts again";
}

TEST(ManualRunLoop, SerialQueueHandsItsResultBackToTheMainQueue)
{
    SerialQueue queue(QStringLiteral("verinalt.Palvo.Test"));
    std::vector<int> results;
    queue.async([] { return 1; }, [&](int value) { results.push_back(value); });
    queue.async([] { return 2; }, [&](int value) { results.push_back(value); });
    EXPECT_TRUE(results.empty());
    runLoop().runUntilIdle();
    EXPECT_EQ(results, (std::vector<int> { 1, 2 }));
}

TEST(CoalescedMainCall, ABurstOfRequestsIsAnsweredOnceAfterTheBurst)
{
    int calls = 0;
    std::optional<CoalescedMainCall> call;
    call.emplace([&] {
        ++calls;
        if (calls == 1)
            call->request(); // a change made while answering is answered again
    });
    call->request();
    call->request();
    EXPECT_EQ(calls, 0);
    runLoop().runUntilIdle();
    EXPECT_EQ(calls, 2);

    // A call still queued when its owner goes does not run.
    call->request();
    call.reset();
    runLoop().runUntilIdle();
    EXPECT_EQ(calls, 2);
}

TEST(ManualRunLoop, WallClockMovesWithVirtualTime)
{
    const QDateTime start = RunLoop::main().wallClock();
    runLoop().advance(90.5);
    EXPECT_EQ(start.msecsTo(RunLoop::main().wallClock()), 90500);
}

// A test may end with work still pending: a timer not yet due holding the last
// reference to an owner whose destructor checks the main thread or posts a
// clean-up. Between tests that work is released while a loop is still installed.
TEST(TestWorld, WorkLeftPendingAtTheEndOfATestIsReleasedOnAnInstalledLoop)
{
    struct MainThreadBound {
        ~MainThreadBound()
        {
            assertMainThread("~MainThreadBound");
            postToMain([] {});
        }
    };
    auto bound = std::make_shared<MainThreadBound>();
    auto timer = RunLoop::main().schedule(60.0, [bound] {});
    auto repeating = RunLoop::main().scheduleRepeating(1.0, [bound] {});
    repeating.cancel();
    postToMain([bound] {});
    bound.reset();
    // Nothing to check here: the world is taken down after this body and must not abort.
}

// The application's loop: posts and timers through the Qt event loop.
TEST(QtRunLoop, PostsTimersAndBackgroundCompletionsRunOnTheEventLoop)
{
    auto loop = std::make_shared<QtRunLoop>();
    RunLoop::install(loop);

    std::vector<std::string> events;
    QEventLoop eventLoop;
    loop->post([&] { events.push_back("posted"); });
    auto cancelled = loop->schedule(0.001, [&] { events.push_back("cancelled-timer"); });
    cancelled.cancel();
    // The test ends only once both the completion and the timer ran: a completion
    // still on its way would land on the next test's loop.
    int remaining = 2;
    SerialQueue queue(QStringLiteral("verinalt.Palvo.QtTest"));
    queue.async([] { return std::this_thread::get_id(); }, [&](std::thread::id worker) {
        events.push_back(worker == std::this_thread::get_id() ? "background-on-main" : "background");
        EXPECT_TRUE(isMainThread());
        if (--remaining == 0)
            eventLoop.quit();
    });
    auto timer = loop->schedule(0.02, [&] {
        events.push_back("timer");
        if (--remaining == 0)
            eventLoop.quit();
    });
    QTimer::singleShot(5000, &eventLoop, &QEventLoop::quit);
    eventLoop.exec();

    EXPECT_EQ(events.front(), "posted");
    EXPECT_NE(std::find(events.begin(), events.end(), "background"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "timer"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "cancelled-timer"), events.end());
    RunLoop::install(nullptr);
}

namespace {
class QtRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::install(loop); }
    void TearDown() override { RunLoop::install(nullptr); }

    // Runs the Qt event loop until `done` holds (at most a few seconds of real time).
    static bool runUntil(const std::function<bool()>& done)
    {
        QEventLoop events;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &events, [&] {
            if (done())
                events.quit();
        });
        check.start(1);
        QTimer::singleShot(5000, &events, &QEventLoop::quit);
        if (!done())
            events.exec();
        return done();
    }
    // Lets the event loop run for a few milliseconds, so a timer that should not fire has its chance.
    void settle()
    {
        bool settled = false;
        auto token = loop->schedule(0.01, [&] { settled = true; });
        runUntil([&] { return settled; });
    }

    std::shared_ptr<QtRunLoop> loop = std::make_shared<QtRunLoop>();
};
} // namespace

// A menu or a drag runs a nested event loop; timers keep firing inside it.
TEST_F(QtRunLoopTest, TimersFireWhileANestedEventLoopRuns)
{
    std::vector<std::string> events;
    loop->post([&] {
        QEventLoop nested;
        auto timer = loop->schedule(0.001, [&] {
            events.push_back("timer");
            nested.quit();
        });
        nested.exec();
        events.push_back("nested-ended");
    });
    ASSERT_TRUE(runUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string> { "timer", "nested-ended" }));
}

TEST_F(QtRunLoopTest, TimersScheduledOrCancelledOnAnotherThreadFireOnlyOnTheLoop)
{
    std::atomic<int> onMain { 0 };
    std::atomic<int> elsewhere { 0 };
    std::atomic<int> cancelledRuns { 0 };
    int ticks = 0;
    auto repeating = loop->scheduleRepeating(0.001, [&] { ++ticks; });
    Cancellable scheduled;
    std::thread worker([&] {
        scheduled = loop->schedule(0.001, [&] { (isMainThread() ? onMain : elsewhere) += 1; });
        auto cancelled = loop->schedule(0.001, [&] { cancelledRuns += 1; });
        cancelled.cancel();
    });
    worker.join();
    ASSERT_TRUE(runUntil([&] { return onMain + elsewhere > 0 && ticks >= 2; }));

    std::thread([&] { repeating.cancel(); }).join();
    const int ticksAtCancel = ticks;
    settle();
    EXPECT_EQ(onMain, 1);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(cancelledRuns, 0);
    EXPECT_EQ(ticks, ticksAtCancel) << "a timer cancelled on another thread runs its job no more";
}

// A job may end its own timer, or start another; a token may outlive its job and its loop.
TEST_F(QtRunLoopTest, AJobEndsItsOwnTimerAndATokenOutlivesItsLoop)
{
    int ticks = 0;
    int chained = 0;
    Cancellable repeating;
    Cancellable next;
    repeating = loop->scheduleRepeating(0.001, [&] {
        if (++ticks == 3) {
            repeating.cancel();
            next = loop->schedule(0.001, [&] { ++chained; });
        }
    });
    ASSERT_TRUE(runUntil([&] { return chained == 1; }));
    settle();
    EXPECT_EQ(ticks, 3) << "ended by its own job";
    EXPECT_EQ(chained, 1);

    // A job that has run, or was cancelled, lets go of what it holds while its token lives.
    auto ranHeld = std::make_shared<int>(1);
    auto cancelledHeld = std::make_shared<int>(2);
    const std::weak_ptr<int> ranWatch = ranHeld;
    const std::weak_ptr<int> cancelledWatch = cancelledHeld;
    bool ran = false;
    Cancellable ranToken = loop->schedule(0.001, [ranHeld, &ran] { ran = *ranHeld == 1; });
    Cancellable cancelledToken = loop->schedule(60, [cancelledHeld] { (void)cancelledHeld; });
    ranHeld.reset();
    cancelledHeld.reset();
    ASSERT_TRUE(runUntil([&] { return ran; }));
    cancelledToken.cancel();
    EXPECT_TRUE(ranWatch.expired());
    EXPECT_TRUE(cancelledWatch.expired());

    int late = 0;
    auto own = std::make_shared<QtRunLoop>();
    Cancellable outliving = own->schedule(60, [&] { ++late; });
    own.reset();
    outliving.cancel(); // reaches no loop (the sanitizer build would see it if it did)
    EXPECT_EQ(late, 0);
}

// Work may be handed to a background queue from any thread, also while the main
// thread is busy (waiting for that thread, or not yet running its event loop).
TEST_F(QtRunLoopTest, BackgroundQueuesTakeWorkFromAnyThreadWithoutTheMainThread)
{
    std::atomic<bool> ran { false };
    std::thread worker([&] { SerialQueue(QStringLiteral("verinalt.Palvo.QtTest")).run([&] { ran = true; }); });
    worker.join();
    EXPECT_TRUE(runUntil([&] { return ran.load(); }));
}

TEST_F(QtRunLoopTest, EachBackgroundQueueRunsItsJobsInOrderOneAtATime)
{
    std::mutex mutex;
    std::map<QString, std::vector<int>> order;
    std::map<QString, int> running;
    bool overlapped = false;
    const QStringList labels { QStringLiteral("verinalt.Palvo.QtTestA"), QStringLiteral("verinalt.Palvo.QtTestB") };
    for (int i = 0; i < 20; ++i) {
        for (const QString& label : labels) {
            SerialQueue(label).run([&, label, i] {
                {
                    std::lock_guard lock(mutex);
                    overlapped = overlapped || running[label]++ > 0;
                    order[label].push_back(i);
                }
                std::lock_guard lock(mutex);
                --running[label];
            });
        }
    }
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(mutex);
        return order[labels[0]].size() == 20 && order[labels[1]].size() == 20;
    }));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order[labels[0]], expected);
    EXPECT_EQ(order[labels[1]], expected);
    EXPECT_FALSE(overlapped);
}
