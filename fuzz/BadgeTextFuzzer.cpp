// Badge texts are copied from other applications.
#include "fuzz/FuzzSupport.h"
#include "tiles/TileDecorations.h"
#include "tiles/TileFaces.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    // Only the number has to survive printing and parsing again, not the spelling it came in.
    if (const auto value = parseBadgeInteger(text))
        FUZZ_CHECK(parseBadgeInteger(QString::number(*value)) == value);
    const QString shown = dockBadgeDisplayText(text);
    // Sizes count UTF-16 units, so an empty text may show at most four.
    FUZZ_CHECK(shown.size() <= text.size() + 4);
    return 0;
}
