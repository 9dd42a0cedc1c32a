#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <memory>

namespace palvo {

// Runs `job` on the main thread after `seconds`. The timer's token lives in the job
// itself, so nothing has to keep it: the pause cannot be cut short, only outlived.
inline void runOnMainAfter(double seconds, Job job)
{
    auto token = std::make_shared<Cancellable>();
    *token = RunLoop::main().schedule(seconds, [token, job = std::move(job)] { job(); });
}

} // namespace palvo
