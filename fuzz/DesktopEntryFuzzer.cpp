// A desktop entry of the application folders: any program or user may put one there.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/XdgApplicationFolders.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString id = QStringLiteral("org.example.Fuzzed");
    const FoundApplication app = XdgApplicationFolders::readEntryData(fuzzBytes(data, size), id);
    // An entry is an application under the id it was read as, or none at all.
    FUZZ_CHECK(app.bundleIdentifier.isEmpty() || app.bundleIdentifier == id);
    if (app.bundleIdentifier.isEmpty())
        FUZZ_CHECK(app.displayName.isEmpty() && !app.hidden);
    FUZZ_CHECK(app.displayName.size() <= XdgApplicationFolders::maximumNameLength);
    return 0;
}
