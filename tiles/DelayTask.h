#pragma once

#include "foundation/Cancellable.h"

#include <functional>
#include <memory>

namespace palvo {

// A pending piece of work on the main thread: it sleeps its delay on the main run loop,
// then runs its body unless it was cancelled meanwhile. Starting it again cancels the
// pending run first; destroying it cancels it. The body re-checks whatever state it
// depends on, since the world may have moved on while it slept.
class DelayTask {
public:
    DelayTask() = default;
    DelayTask(const DelayTask&) = delete;
    DelayTask& operator=(const DelayTask&) = delete;
    ~DelayTask() { cancel(); }

    void start(double seconds, std::function<void()> body);
    void cancel();
    // Started, neither cancelled nor run yet.
    bool isPending() const { return state_ && !state_->cancelled && !state_->finished; }

private:
    struct State {
        bool cancelled = false;
        bool finished = false;
    };
    std::shared_ptr<State> state_;
    Cancellable timer_;
};

} // namespace palvo
