// The launchpad's stored arrangement: a preference any program sharing the preferences
// file may have written.
#include "fuzz/FuzzSupport.h"
#include "launchpad/LaunchpadLayout.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<LaunchpadLayout> layout = LaunchpadLayout::decode(fuzzBytes(data, size), &error);
    FUZZ_CHECK(layout.has_value() == error.isEmpty());
    if (layout)
        FUZZ_CHECK(LaunchpadLayout::decode(layout->encode()) == layout);
    return 0;
}
