#include "foundation/QtRunLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace palvo {

QtRunLoop::QtRunLoop()
{
    clock_.start();
}

QtRunLoop::~QtRunLoop()
{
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

namespace {

// What a timer's token and the timer share. The QTimer lives on the loop's thread
// and is created, stopped and deleted there only; `timer` is set while it exists,
// under `mutex`, so a token on another thread never reaches a deleted timer.
struct TimerState {
    std::atomic<bool> cancelled { false };
    std::mutex mutex;
    QTimer* timer = nullptr;
};

void retire(QTimer* timer)
{
    timer->stop();
    timer->deleteLater();
}

} // namespace

Cancellable QtRunLoop::startTimer(double seconds, bool repeating, Job job)
{
    auto state = std::make_shared<TimerState>();
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    const int interval = static_cast<int>(std::min(ms, 2.0e9));
    auto arm = [this, state, interval, repeating, job = std::move(job)]() mutable {
        if (state->cancelled)
            return;
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(!repeating);
        timer->setInterval(interval);
        QObject::connect(timer, &QObject::destroyed, [state] {
            std::lock_guard lock(state->mutex);
            state->timer = nullptr;
        });
        QObject::connect(timer, &QTimer::timeout, this, [timer, state, repeating, job = std::move(job)] {
            // A token cancelled on another thread only sets the flag: the job never runs after that.
            if (state->cancelled) {
                retire(timer);
                return;
            }
            if (!repeating)
                retire(timer);
            job();
        });
        {
            std::lock_guard lock(state->mutex);
            state->timer = timer;
        }
        timer->start();
    };
    if (QThread::currentThread() == thread())
        arm();
    else
        post(std::move(arm));

    QThread* loopThread = thread();
    return Cancellable([state, loopThread] {
        state->cancelled = true;
        std::lock_guard lock(state->mutex);
        if (!state->timer)
            return;
        if (QThread::currentThread() == loopThread)
            retire(state->timer);
        else // the timer is not deleted while the lock is held, so it is safe to address
            QMetaObject::invokeMethod(state->timer, [timer = state->timer] { retire(timer); }, Qt::QueuedConnection);
    });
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
