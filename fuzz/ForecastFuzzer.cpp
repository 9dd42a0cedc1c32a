// The forecast service's JSON answer, as any server at the configured address may send it.
#include "fuzz/FuzzSupport.h"
#include "widget_data/WeatherForecast.h"

#include <QDateTime>

#include <algorithm>

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<weather::ForecastReply> reply = weather::decodeReply(fuzzBytes(data, size), &error);
    FUZZ_CHECK(reply.has_value() == error.isEmpty());
    if (!reply)
        return 0;
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    const WeatherSnapshot snapshot = weather::makeSnapshot(*reply, QStringLiteral("Here"), now);
    // Only days after today, never more than the shortest daily list holds.
    const qsizetype common = std::min({ reply->dailyTimes.size(), reply->dailyMax.size(), reply->dailyMin.size(), reply->dailyCodes.size() });
    FUZZ_CHECK(snapshot.forecast.size() <= common);
    for (const WeatherForecastDay& day : snapshot.forecast)
        FUZZ_CHECK(day.date.date() > now.toLocalTime().date() && !day.symbolName.isEmpty());
    FUZZ_CHECK(!snapshot.symbolName.isEmpty() && !snapshot.conditionDescription.isEmpty());
    return 0;
}
