#pragma once

#include "foundation/RunLoop.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <mutex>

class QThreadPool;

namespace palvo {

// The application's run loop on top of the Qt event loop of the thread that creates
// it. Timers are QTimers, so they keep firing while a menu or a drag runs a nested loop.
class QtRunLoop final : public QObject, public RunLoop {
    Q_OBJECT
public:
    QtRunLoop();
    ~QtRunLoop() override;

    void post(Job job) override;
    Cancellable schedule(double delaySeconds, Job job) override;
    Cancellable scheduleRepeating(double intervalSeconds, Job job) override;
    double now() const override;
    QDateTime wallClock() const override;
    bool isMainThread() const override;
    void runInBackground(const QString& label, Job job) override;

private:
    Cancellable startTimer(double seconds, bool repeating, Job job);

    QElapsedTimer clock_;
    std::mutex queuesMutex_; // background queues are asked for from any thread
    QHash<QString, QThreadPool*> queues_;
};

} // namespace palvo
