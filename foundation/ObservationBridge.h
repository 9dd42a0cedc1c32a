#pragma once

#include "foundation/Cancellable.h"

#include <functional>

namespace palvo {

// Turns one-shot tracked observation into a loop. `observe(body)` runs `body` at once
// under tracking, and after every later change of a tracked property the body read,
// runs it again on the main thread (as a separate job, after the change was stored),
// tracking what that run reads, until the token is cancelled or destroyed.
//
// Changes between the firing and the re-run coalesce into one re-run. Cancelling
// only sets a flag: an armed registration may still fire once, and its job then ends
// the loop without running the body. Bodies should hold their owner weakly.
class ObservationBridge {
public:
    [[nodiscard]] static Cancellable observe(std::function<void()> body);
};

} // namespace palvo
