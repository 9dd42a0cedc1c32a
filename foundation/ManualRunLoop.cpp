/*
 * Runs queued jobs and timers against a simulated clock that moves only when the driver asks. Jobs
 * sit in a FIFO queue; timers sit in a map ordered by due time, then sequence number, so its first
 * entry is the next to fire. advance() drains the queue, fires due timers one by one through
 * runNextTimer(), which drains the queue after each, and finally sets the clock to its target. One
 * mutex guards this state and is released before a job is called, so jobs can post, schedule and
 * cancel.
 */
#include "foundation/ManualRunLoop.h"

#include <cmath>

namespace palvo {

ManualRunLoop::ManualRunLoop(QDateTime wallStart)
    : wallStart_(std::move(wallStart))
    , mainThread_(std::this_thread::get_id())
{
}

void ManualRunLoop::post(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

Cancellable ManualRunLoop::schedule(double delaySeconds, Job job)
{
    // Cancelling only sets this shared flag, without the loop's mutex; the entry stays in the map
    // until takeCancelledTimers() next sweeps it out.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        // Negative and non-finite delays count as 0, yet such a job still waits for a timer to be
        // fired; runUntilIdle() does not run it.
        const double due = now_ + std::max(0.0, std::isfinite(delaySeconds) ? delaySeconds : 0.0);
        timers_.emplace(TimerKey { due, nextSequence_++ }, Timer { std::make_shared<Job>(std::move(job)), 0, cancelled });
    }
    return Cancellable([cancelled] { cancelled->store(true); });
}

Cancellable ManualRunLoop::scheduleRepeating(double intervalSeconds, Job job)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        // A repeating timer needs a positive interval, or advance() would never finish.
        const double interval = (std::isfinite(intervalSeconds) && intervalSeconds > 1e-6) ? intervalSeconds : 1e-6;
        timers_.emplace(TimerKey { now_ + interval, nextSequence_++ }, Timer { std::make_shared<Job>(std::move(job)), interval, cancelled });
    }
    return Cancellable([cancelled] { cancelled->store(true); });
}

double ManualRunLoop::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

QDateTime ManualRunLoop::wallClock() const
{
    std::lock_guard lock(mutex_);
    return wallStart_.addMSecs(static_cast<qint64>(std::llround(now_ * 1000.0)));
}

bool ManualRunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

void ManualRunLoop::runInBackground(const QString&, Job job)
{
    // Deterministic stand-in for a background queue: the work runs as its own job, in
    // FIFO order with everything else, so every label is trivially serial.
    post(std::move(job));
}

bool ManualRunLoop::runOneJob()
{
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty())
            return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    job();
    return true;
}

int ManualRunLoop::runUntilIdle()
{
    int count = 0;
    // A job that keeps posting another one keeps this from returning.
    while (runOneJob())
        ++count;
    return count;
}

std::vector<ManualRunLoop::Timer> ManualRunLoop::takeCancelledTimers() const
{
    std::vector<Timer> cancelled;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second.cancelled->load()) {
            cancelled.push_back(std::move(it->second));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    return cancelled;
}

bool ManualRunLoop::runNextTimer()
{
    std::shared_ptr<Job> job;
    // Declared before the lock, so destroyed after it is released.
    std::vector<Timer> cancelled;
    {
        std::lock_guard lock(mutex_);
        cancelled = takeCancelledTimers();
        if (timers_.empty())
            return false;
        auto it = timers_.begin();
        now_ = std::max(now_, it->first.first);
        Timer timer = it->second;
        timers_.erase(it);
        // Re-armed before its job runs, with the same flag, so the job can cancel its own
        // repetition. An interval of 2 started at 0 fires at 2 and 4 during advance(5); the next
        // is due at 6, 1 second after the clock's new time.
        if (timer.interval > 0)
            timers_.emplace(TimerKey { now_ + timer.interval, nextSequence_++ }, timer);
        job = timer.job;
    }
    (*job)();
    runUntilIdle();
    return true;
}

void ManualRunLoop::advance(double seconds)
{
    // Jobs already queued may schedule timers, which must be in the map before the loop looks for
    // due ones.
    runUntilIdle();
    double target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(0.0, seconds);
    }
    for (;;) {
        std::vector<Timer> cancelled;
        {
            std::lock_guard lock(mutex_);
            cancelled = takeCancelledTimers();
            // A timer due exactly at the target still fires.
            if (timers_.empty() || timers_.begin()->first.first > target)
                break;
        }
        runNextTimer();
    }
    {
        std::lock_guard lock(mutex_);
        now_ = target;
    }
    runUntilIdle();
}

std::size_t ManualRunLoop::pendingJobs() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

std::size_t ManualRunLoop::pendingTimers() const
{
    std::vector<Timer> cancelled;
    std::lock_guard lock(mutex_);
    cancelled = takeCancelledTimers();
    return timers_.size();
}

double ManualRunLoop::secondsUntilNextTimer() const
{
    std::vector<Timer> cancelled;
    std::lock_guard lock(mutex_);
    cancelled = takeCancelledTimers();
    return timers_.empty() ? -1.0 : timers_.begin()->first.first - now_;
}

} // namespace palvo
