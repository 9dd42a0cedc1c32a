// The launcher badges any application on the session bus may publish: an address and a
// map of properties with values of any type.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/x11/LauncherBadges.h"

#include <cmath>

using namespace palvo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No bus: the badges are fed here, not heard.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/palvo-fuzz-bus");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzReader reader(fuzzBytes(data, size));
    LauncherBadges badges;
    // A few signals in a row: each replaces only the values it carries.
    for (int signal = 0; signal < 3 && !reader.atEnd(); ++signal) {
        const QString uri = reader.byte() < 0xC0 ? QStringLiteral("application://fuzz.desktop") : reader.text();
        QVariantMap properties;
        for (int n = reader.byte() % 8; n > 0; --n)
            properties.insert(reader.key({ "count", "count-visible", "progress", "progress-visible", "urgent" }), reader.variant());
        badges.update(uri, properties);
        const QString id = LauncherBadges::entryIdOfUri(uri);
        FUZZ_CHECK(!id.contains(QLatin1Char('/')));
        if (!id.isEmpty())
            FUZZ_CHECK(badges.entries().contains(id));
    }
    for (auto it = badges.entries().cbegin(); it != badges.entries().cend(); ++it) {
        const LauncherBadges::Entry& entry = it.value();
        FUZZ_CHECK(std::isfinite(entry.progress) && entry.progress >= 0 && entry.progress <= 1);
        const std::optional<QString> text = badges.badgeText(it.key());
        FUZZ_CHECK(text.has_value() == (entry.countVisible && entry.count > 0));
        if (text)
            FUZZ_CHECK(*text == QString::number(entry.count));
    }
    return 0;
}
