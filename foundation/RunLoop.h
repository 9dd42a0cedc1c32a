#pragma once

#include "foundation/Cancellable.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace palvo {

using Job = std::function<void()>;

// The application's one main run loop. Everything that touches shared state runs
// here; other threads hand work over with `post`.
//
// - `post` appends a job to the main queue (FIFO). It is safe from any thread and
//   never runs the job inside the caller's stack, even on the main thread.
// - Timers fire on the main thread. One-shot and repeating timers return a token;
//   cancelling it (or dropping it) stops the timer.
// - `now()` is the monotonic media clock in seconds; `wallClock()` is the calendar time.
class RunLoop {
public:
    virtual ~RunLoop() = default;

    virtual void post(Job job) = 0;
    [[nodiscard]] virtual Cancellable schedule(double delaySeconds, Job job) = 0;
    [[nodiscard]] virtual Cancellable scheduleRepeating(double intervalSeconds, Job job) = 0;
    virtual double now() const = 0;
    virtual QDateTime wallClock() const = 0;
    virtual bool isMainThread() const = 0;

    // Runs `job` on a background thread of the serial queue `label` (FIFO per label).
    // Used by `SerialQueue`; the manual loop runs such jobs deterministically.
    virtual void runInBackground(const QString& label, Job job) = 0;

    // The installed main run loop. Installing replaces the previous one (tests
    // install a fresh manual loop for every test).
    static RunLoop& main();
    static bool isInstalled();
    static void install(std::shared_ptr<RunLoop> loop);
    // Posts `job` to the installed main run loop from any thread, keeping the loop alive
    // while it posts. Once the loop that ran has been taken away (the process is ending),
    // a job posted by a background task finishing late is dropped: nothing would run it.
    static void postToInstalled(Job job);
};

// Shorthands for the main run loop.
inline void postToMain(Job job) { RunLoop::postToInstalled(std::move(job)); }
inline bool isMainThread() { return RunLoop::isInstalled() && RunLoop::main().isMainThread(); }

// Aborts with a message when called off the main thread (services are main-thread bound).
void assertMainThread(const char* where);

// One call of `job` on the main queue for any number of requests made before it runs:
// a burst of changes is answered once, after the burst. A request made by the job
// itself queues one more call. Dropping the object drops a call still queued, so
// `job` may capture its owner.
class CoalescedMainCall {
public:
    explicit CoalescedMainCall(Job job) : state_(std::make_shared<State>(State { std::move(job), false })) {}

    void request()
    {
        if (state_->pending)
            return;
        state_->pending = true;
        postToMain([weak = std::weak_ptr<State>(state_)] {
            auto state = weak.lock();
            if (!state)
                return;
            state->pending = false;
            state->job();
        });
    }

private:
    struct State {
        Job job;
        bool pending;
    };
    std::shared_ptr<State> state_;
};

// A named serial background queue ("verinalt.Palvo.LaunchpadScan"): jobs run one
// after another off the main thread; `async` hands the result back on the main queue.
class SerialQueue {
public:
    explicit SerialQueue(QString label) : label_(std::move(label)) {}
    const QString& label() const { return label_; }

    void run(Job job) const { RunLoop::main().runInBackground(label_, std::move(job)); }

    // Runs `work` in the background and `completion(result)` afterwards on the main thread.
    template <class Work, class Completion>
    void async(Work work, Completion completion) const
    {
        run([work = std::move(work), completion = std::move(completion)]() mutable {
            auto result = std::make_shared<decltype(work())>(work());
            postToMain([completion = std::move(completion), result]() mutable { completion(std::move(*result)); });
        });
    }

private:
    QString label_;
};

} // namespace palvo
