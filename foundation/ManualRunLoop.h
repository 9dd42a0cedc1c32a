#pragma once

#include "foundation/RunLoop.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace palvo {

// The run loop of tests: virtual time, nothing happens until the test drives it.
// - `runUntilIdle()` runs queued jobs (and background jobs, in order) until none is left;
//   time does not move.
// - `advance(seconds)` moves virtual time forward, firing due timers in time order
//   (ties in order of scheduling) and running the jobs they post after each one.
// Jobs may be posted from any thread; the thread that created the loop is the main thread.
class ManualRunLoop final : public RunLoop {
public:
    explicit ManualRunLoop(QDateTime wallStart = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));

    void post(Job job) override;
    Cancellable schedule(double delaySeconds, Job job) override;
    Cancellable scheduleRepeating(double intervalSeconds, Job job) override;
    double now() const override;
    QDateTime wallClock() const override;
    bool isMainThread() const override;
    void runInBackground(const QString& label, Job job) override;

    // Runs jobs until the queue is empty; returns how many ran.
    int runUntilIdle();
    void advance(double seconds);
    // Advances to the next due timer, if any, and runs it; returns false when no timer is pending.
    bool runNextTimer();

    std::size_t pendingJobs() const;
    std::size_t pendingTimers() const;
    // Seconds until the next timer fires, or a negative number when none is pending.
    double secondsUntilNextTimer() const;

private:
    struct Timer {
        std::shared_ptr<Job> job;
        double interval = 0; // > 0 for repeating timers
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    using TimerKey = std::pair<double, std::uint64_t>; // due time, sequence

    bool runOneJob();
    // Takes the cancelled timers out (under the lock). The caller lets go of them
    // after unlocking: their jobs' captures may use the loop as they are destroyed.
    std::vector<Timer> takeCancelledTimers() const;

    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    mutable std::map<TimerKey, Timer> timers_;
    std::uint64_t nextSequence_ = 0;
    double now_ = 0;
    QDateTime wallStart_;
    std::thread::id mainThread_;
};

} // namespace palvo
