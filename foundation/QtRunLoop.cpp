#include "foundation/QtRunLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

namespace palvo {

// What a timer's token and the loop share. A token cancelled on the loop's thread stops
// the timer at once; one cancelled on another thread only sets the flag, and the loop
// stops the timer when it next fires, without running its job.
struct QtRunLoop::Timer {
    std::atomic<bool> cancelled { false };
    // The loop's thread only: the loop (until it ends) and the running timer's id.
    QtRunLoop* loop = nullptr;
    int id = 0;
    bool repeating = false;
    Job job;
};

QtRunLoop::QtRunLoop()
{
    clock_.start();
}

QtRunLoop::~QtRunLoop()
{
    // Tokens that outlive the loop no longer reach it, and hold no job.
    for (const std::shared_ptr<Timer>& timer : std::as_const(timers_)) {
        timer->loop = nullptr;
        timer->job = nullptr;
    }
    // Waits outside the lock: a job still running may hand work to another queue,
    // which then starts afresh and is waited for in the next round.
    for (;;) {
        QHash<QString, QThreadPool*> pools;
        {
            std::lock_guard lock(queuesMutex_);
            pools.swap(queues_);
        }
        if (pools.isEmpty())
            break;
        for (QThreadPool* pool : std::as_const(pools)) {
            pool->waitForDone();
            delete pool;
        }
    }
}

void QtRunLoop::post(Job job)
{
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

Cancellable QtRunLoop::startTimer(double seconds, bool repeating, Job job)
{
    auto timer = std::make_shared<Timer>();
    timer->loop = this;
    timer->repeating = repeating;
    timer->job = std::move(job);
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    const auto interval = std::chrono::milliseconds(static_cast<qint64>(std::min(ms, 2.0e9)));
    auto arm = [this, timer, interval] {
        if (timer->cancelled)
            return;
        timer->id = QObject::startTimer(interval, Qt::PreciseTimer);
        if (timer->id != 0)
            timers_.insert(timer->id, timer);
    };
    if (QThread::currentThread() == thread())
        arm();
    else
        post(std::move(arm));

    QThread* loopThread = thread();
    return Cancellable([timer, loopThread] {
        if (timer->cancelled.exchange(true) || QThread::currentThread() != loopThread || !timer->loop || timer->id == 0)
            return;
        timer->loop->killTimer(timer->id);
        timer->loop->timers_.remove(timer->id);
        timer->id = 0;
        timer->job = nullptr; // what it holds goes now, not with the token
    });
}

void QtRunLoop::timerEvent(QTimerEvent* event)
{
    const std::shared_ptr<Timer> timer = timers_.value(event->timerId());
    if (!timer) {
        QObject::timerEvent(event);
        return;
    }
    if (timer->cancelled || !timer->repeating) {
        killTimer(timer->id);
        timers_.remove(timer->id);
        timer->id = 0;
        // A job that has run its last time goes with what it holds (the token may live on).
        Job last = std::move(timer->job);
        timer->job = nullptr;
        if (!timer->cancelled && last)
            last();
        return;
    }
    // The job may cancel its own timer or start others; the timer is held meanwhile.
    const Job job = timer->job;
    job();
}

Cancellable QtRunLoop::schedule(double delaySeconds, Job job) { return startTimer(delaySeconds, false, std::move(job)); }

Cancellable QtRunLoop::scheduleRepeating(double intervalSeconds, Job job) { return startTimer(intervalSeconds, true, std::move(job)); }

double QtRunLoop::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

QDateTime QtRunLoop::wallClock() const { return QDateTime::currentDateTimeUtc(); }

bool QtRunLoop::isMainThread() const { return QThread::currentThread() == thread(); }

void QtRunLoop::runInBackground(const QString& label, Job job)
{
    // A lock, not a blocking call into the main thread: the caller may be a
    // background job while the main thread waits for it (or runs no event loop yet).
    std::lock_guard lock(queuesMutex_);
    QThreadPool* pool = queues_.value(label);
    if (!pool) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        pool->setObjectName(label);
        if (pool->thread() != thread())
            pool->moveToThread(thread());
        queues_.insert(label, pool);
    }
    pool->start(std::move(job));
}

} // namespace palvo
