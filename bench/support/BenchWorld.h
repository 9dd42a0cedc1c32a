#pragma once

#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"

namespace palvo::bench {

// Drops what a benchmark built (shared instances, the installed platform, the user
// defaults), so the next one starts from an empty world.
inline void resetWorld()
{
    SharedInstances::resetForTesting();
    Platform::resetForTesting();
    UserDefaults::resetForTesting();
}

} // namespace palvo::bench
