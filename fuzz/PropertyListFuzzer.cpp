// Preferences files, the system Dock's domain and the watchdog's state file all go
// through this reader. Whatever it accepts must survive being written and read again,
// and must nest no deeper than the limit its scan enforces before the library reads it:
// a deeper value means the scan misjudged the document (scripts/fuzz gives this target
// inputs of megabytes, enough to nest far beyond it).
#include "foundation/PropertyList.h"
#include "fuzz/FuzzSupport.h"

#include <QStringDecoder>

#include <algorithm>

using namespace palvo;

namespace {

// The levels of arrays and dictionaries in `value`.
int nesting(const PlistValue& value)
{
    int deepest = 0;
    for (const PlistValue& element : value.array())
        deepest = std::max(deepest, nesting(element));
    for (const auto& [key, element] : value.dictionary())
        deepest = std::max(deepest, nesting(element));
    return value.isArray() || value.isDictionary() ? deepest + 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const auto value = plist::parse(bytes);
    if (!value)
        return 0;
    FUZZ_CHECK(nesting(*value) <= plist::kMaxNesting);
    // Text that is not UTF-8 is read with replacement characters, which several different
    // inputs share; such documents must still write and read again, but not byte for byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    const bool exact = bytes.startsWith("bplist") || !utf8.hasError();
    if (!exact) {
        FUZZ_CHECK(plist::parse(plist::toBinary(*value)));
        FUZZ_CHECK(plist::parse(plist::toXml(*value)));
        return 0;
    }
    // The binary form keeps every value: read again, it holds what was written. (The
    // bytes themselves need not repeat: the writer may lay shared objects out in another
    // order.)
    const QByteArray binary = plist::toBinary(*value);
    const auto binaryAgain = plist::parse(binary);
    FUZZ_CHECK(binaryAgain);
    FUZZ_CHECK(plist::toXml(*binaryAgain) == plist::toXml(*value));
    // The XML form rounds dates to the second once; after that it is stable too.
    const QByteArray xml = plist::toXml(*value);
    const auto xmlAgain = plist::parse(xml);
    FUZZ_CHECK(xmlAgain);
    FUZZ_CHECK(plist::toXml(*xmlAgain) == xml);
    return 0;
}
