#pragma once

#include "foundation/RunLoop.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>

class QThreadPool;

namespace palvo {

// The application's run loop on top of the Qt event loop of the thread that creates
// it. Timers are the loop object's own Qt timers, so they keep firing while a menu or a
// drag runs a nested loop; a timer costs no object of its own (a magnified dock paces the
// pointer with one at every frame).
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

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Timer;
    Cancellable startTimer(double seconds, bool repeating, Job job);

    QElapsedTimer clock_;
    // The running timers by their Qt timer id (the loop's thread only).
    QHash<int, std::shared_ptr<Timer>> timers_;
    std::mutex queuesMutex_; // background queues are asked for from any thread
    QHash<QString, QThreadPool*> queues_;
};

} // namespace palvo
