#pragma once

#include "foundation/Cancellable.h"

#include <functional>

namespace palvo {

// A desktop whose applications announce their badges as they change (on a session bus)
// instead of leaving them to be read off a system Dock: the badges are read again at
// each announcement, and nothing needs to ask in between.
class DockBadgeChanges {
public:
    virtual ~DockBadgeChanges() = default;
    // Calls `changed` on the main thread after each change of a badge, for as long as
    // the returned token is active.
    virtual Cancellable observe(std::function<void()> changed) = 0;
};

} // namespace palvo
