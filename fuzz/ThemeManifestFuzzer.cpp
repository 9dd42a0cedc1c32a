// A theme's "theme.json" comes from packages anyone can hand out.
#include "foundation/Json.h"
#include "fuzz/FuzzSupport.h"
#include "themes/ThemeManifest.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const ThemeManifest manifest = ThemeManifest::decode(fuzzBytes(data, size));
        FUZZ_CHECK(ThemeManifest::fromJson(manifest.toJson()) == manifest);
    } catch (const JsonError&) {
    }
    return 0;
}
