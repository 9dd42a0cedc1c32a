// The geocoding service's JSON answer, as any server at the configured address may send it.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/NominatimGeocoder.h"

using namespace palvo;

namespace {

// One line, without spaces at its ends: what the weather tile shows as the place.
bool isOneLine(const QString& text) { return text == text.simplified(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<Placemark> placemark = nominatim::decodeReply(fuzzBytes(data, size), &error);
    FUZZ_CHECK(placemark.has_value() == error.isEmpty());
    if (!placemark)
        return 0;
    FUZZ_CHECK(isOneLine(placemark->locality) && isOneLine(placemark->administrativeArea) && isOneLine(placemark->name));
    return 0;
}
