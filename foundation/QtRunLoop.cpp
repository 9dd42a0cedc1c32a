#include "foundation/QtRunLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace palvo {

QtRunLoop::QtRunLoop()
{
    clock_.start();
}

QtRunLoop::~QtRunLoop()
{
    for (QThreadPool* pool : std::as_const(queues_)) {
        pool->waitForDone();
        delete pool;
    }
}

void QtRunLoop::post(Job job)
{
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

Cancellable QtRunLoop::startTimer(double seconds, bool repeating, Job job)
{
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    timer->setInterval(static_cast<int>(std::min(ms, 2.0e9)));
    QObject::connect(timer, &QTimer::timeout, this, [timer, repeating, job = std::move(job)] {
        if (!repeating)
            timer->deleteLater();
        job();
    });
    if (QThread::currentThread() == thread())
        timer->start();
    else
        QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    QPointer<QTimer> guard(timer);
    return Cancellable([guard] {
        if (QTimer* t = guard.data()) {
            // Direct on the loop's thread, queued from any other.
            QMetaObject::invokeMethod(t, [guard] {
                if (guard) {
                    guard->stop();
                    guard->deleteLater();
                }
            }, Qt::AutoConnection);
        }
    });
}

Cancellable QtRunLoop::schedule(double delaySeconds, Job job) { return startTimer(delaySeconds, false, std::move(job)); }

Cancellable QtRunLoop::scheduleRepeating(double intervalSeconds, Job job) { return startTimer(intervalSeconds, true, std::move(job)); }

double QtRunLoop::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

QDateTime QtRunLoop::wallClock() const { return QDateTime::currentDateTimeUtc(); }

bool QtRunLoop::isMainThread() const { return QThread::currentThread() == thread(); }

void QtRunLoop::runInBackground(const QString& label, Job job)
{
    QThreadPool* pool = nullptr;
    QMetaObject::invokeMethod(this, [&] {
        pool = queues_.value(label);
        if (!pool) {
            pool = new QThreadPool;
            pool->setMaxThreadCount(1);
            pool->setObjectName(label);
            queues_.insert(label, pool);
        }
    }, isMainThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    pool->start(std::move(job));
}

} // namespace palvo
