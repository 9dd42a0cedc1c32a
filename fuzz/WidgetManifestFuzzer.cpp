// A widget plug-in's "manifest.json", from packages anyone can hand out.
#include "fuzz/FuzzSupport.h"
#include "widget_plugins/ExternalWidgetLoader.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<ExternalWidgetManifest> manifest = ExternalWidgetManifest::decode(fuzzBytes(data, size), &error);
    // Exactly one of the two must come back: a manifest with no error text, or an error text with
    // no manifest.
    FUZZ_CHECK(manifest.has_value() == error.isEmpty());
    if (!manifest)
        return 0;
    const ExternalWidgetMetadata& m = manifest->metadata;
    // Trimming makes a name of nothing but spaces count as empty.
    FUZZ_CHECK(!m.identifier.trimmed().isEmpty() && !m.displayName.trimmed().isEmpty());
    FUZZ_CHECK(!m.displaySystemImageName().isEmpty());
    const WidgetExpansionExtent& extent = m.expansionExtent;
    // Both sides must lie within 1 to 8 tiles, ends included, whatever numbers the manifest held.
    FUZZ_CHECK(extent.widthTiles >= 1 && extent.widthTiles <= 8 && extent.heightTiles >= 1 && extent.heightTiles <= 8);
    return 0;
}
