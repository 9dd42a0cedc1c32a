// The watchdog's state file: read by the watchdog after a crash, so it may be torn or
// written by anything.
#include "fuzz/FuzzSupport.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const StateReaderRules rules : { StateReaderRules::watchdog, StateReaderRules::application }) {
        const auto state = parseSystemDockVisibilityState(bytes, rules);
        if (state)
            (void)state->ownerProcessID();
    }
    return 0;
}
