/*
 * Looks the implementation up anew on each call; without one, the struct's member initialisers
 * answer.
 */
#include "platform/OperatingSystem.h"

#include "platform/Platform.h"

namespace palvo {

OperatingSystemVersion currentOperatingSystemVersion()
{
    if (auto system = Platform::find<OperatingSystem>())
        return system->version();
    return {};
}

} // namespace palvo
