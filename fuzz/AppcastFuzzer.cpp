// The update feed: an RSS document from whatever server the feed address names.
#include "app/services/AppcastUpdater.h"
#include "fuzz/FuzzSupport.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<AppcastRelease> newest = newestAppcastRelease(fuzzBytes(data, size), &error);
    if (!newest)
        return 0;
    FUZZ_CHECK(!newest->version.isNull() && !newest->displayVersion.isEmpty());
    // A page the user may be sent to is a web page or nothing.
    FUZZ_CHECK(newest->link.isEmpty() || newest->link.scheme() == QLatin1String("https") || newest->link.scheme() == QLatin1String("http"));
    return 0;
}
