// Entries of the system Dock's "persistent-apps" and "persistent-others" lists, as any
// program may have written them into its preference domain.
#include "dock_model/TileStore.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/PropertyList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sim/SimDesktopBuilder.h"

using namespace palvo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Entries naming a bundle by its URL ask the desktop for its identifier.
    RunLoop::install(std::make_shared<ManualRunLoop>());
    static auto desktop = SimDesktopBuilder().install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto entry = plist::parse(fuzzBytes(data, size));
    if (!entry)
        return 0;
    for (const char* list : { "persistent-apps", "persistent-others" }) {
        const QString listKey = QString::fromLatin1(list);
        (void)TileStore::systemDockTile(*entry, listKey, 3);
        FUZZ_CHECK(!TileStore::systemDockEntryID(*entry, listKey, 3).isEmpty());
    }
    return 0;
}
