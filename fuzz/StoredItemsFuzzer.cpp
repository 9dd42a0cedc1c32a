// The JSON records Palvo keeps in its preferences and profiles. The first byte picks the
// decoder; what decodes must encode and decode again to an equal record.
#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/DockProfile.h"
#include "dock_model/model/WidgetPlacement.h"
#include "foundation/Json.h"
#include "fuzz/FuzzSupport.h"
#include "settings_store/model/DockColor.h"
#include "settings_store/model/IconOverrides.h"
#include "settings_store/model/KeyboardShortcut.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"

using namespace palvo;

namespace {

template <class Record>
void roundTrip(const QJsonValue& value)
{
    try {
        const Record record = Record::fromJson(value);
        const QJsonValue encoded = record.toJson();
        FUZZ_CHECK(Record::fromJson(encoded) == record);
        FUZZ_CHECK(Record::fromJson(json::parse(json::encode(encoded))) == record);
    } catch (const JsonError&) {
        // Refusing the record is the answer for bad input.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QJsonValue value;
    try {
        value = json::parse(fuzzBytes(data + 1, size - 1));
    } catch (const JsonError&) {
        return 0;
    }
    switch (data[0] % 9) {
    case 0: roundTrip<PinnedTileItem>(value); break;
    case 1: roundTrip<TrailingTileItem>(value); break;
    case 2: roundTrip<KeyboardShortcut>(value); break;
    case 3: roundTrip<DockProfile>(value); break;
    case 4: roundTrip<WidgetPlacement>(value); break;
    case 5: roundTrip<AppWidgetDisplay>(value); break;
    case 6: roundTrip<AppIconOverride>(value); break;
    case 7: roundTrip<FolderIconOverride>(value); break;
    default: roundTrip<DockColor>(value); break;
    }
    return 0;
}
