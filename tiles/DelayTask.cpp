/*
 * Each start creates its own flags, shared with the timer's callback, so cancelling one run cannot
 * affect a later one.
 */
#include "tiles/DelayTask.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

void DelayTask::start(double seconds, std::function<void()> body)
{
    cancel();
    auto state = std::make_shared<State>();
    state_ = state;
    timer_ = RunLoop::main().schedule(std::max(seconds, 0.0), [state, body = std::move(body)] {
        if (state->cancelled)
            return;
        // Set before the call, so isPending is already false while the body runs.
        state->finished = true;
        body();
    });
}

void DelayTask::cancel()
{
    if (state_)
        state_->cancelled = true;
    timer_.cancel();
}

} // namespace palvo
