/*
 * Turns a pair of coordinates into a forecast request, downloads the answer within limits and
 * decodes it into values the widget can show. A fetch builds its address with forecastUrl, then
 * hands the body to decodeReply, which accepts a reply whole or refuses it with a reason. The
 * caller gets that decoded reply and passes it to makeSnapshot, which picks symbols and texts from
 * one code table and adds the coming days. The client keeps running replies under their request
 * numbers, and finishing, cancelling and destroying the client all work from that table.
 */
#include "widget_data/WeatherForecast.h"

#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/HttpReplyLimits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <charconv>
#include <cmath>

namespace palvo {

namespace weather {

namespace {

struct CodeRow {
    std::initializer_list<int> codes;
    const char* day;
    const char* night;
    const char* text;
};

// Each code stands in one row, so the order of the rows does not matter. Day and night symbols
// differ for codes 0, 1 and 2 only.
const CodeRow codeRows[] = {
    { { 0 }, "sun.max.fill", "moon.stars.fill", "Clear" },
    { { 1 }, "cloud.sun.fill", "cloud.moon.fill", "Mostly Clear" },
    { { 2 }, "cloud.sun.fill", "cloud.moon.fill", "Partly Cloudy" },
    { { 3 }, "cloud.fill", "cloud.fill", "Overcast" },
    { { 45, 48 }, "cloud.fog.fill", "cloud.fog.fill", "Fog" },
    { { 51, 53, 55, 56, 57 }, "cloud.drizzle.fill", "cloud.drizzle.fill", "Drizzle" },
    { { 61, 63, 65, 66, 67, 80, 81, 82 }, "cloud.rain.fill", "cloud.rain.fill", "Rain" },
    { { 71, 73, 75, 77, 85, 86 }, "cloud.snow.fill", "cloud.snow.fill", "Snow" },
    { { 95, 96, 99 }, "cloud.bolt.rain.fill", "cloud.bolt.rain.fill", "Thunderstorm" },
};
const CodeRow otherCodes { {}, "cloud.fill", "cloud.fill", "Weather" };

// Falls back to otherCodes for a number in no row, so callers need no check: 81 gives the Rain
// row, 4 the fallback. The reference stays valid because both tables are static.
const CodeRow& rowFor(int code)
{
    for (const CodeRow& row : codeRows)
        for (int known : row.codes)
            if (known == code)
                return row;
    return otherCodes;
}

} // namespace

QString weatherSymbolName(int code, bool isDay)
{
    const CodeRow& row = rowFor(code);
    return QString::fromLatin1(isDay ? row.day : row.night);
}

QString weatherConditionDescription(int code) { return QString::fromLatin1(rowFor(code).text); }

QString coordinateText(double degrees)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and no terminating zero, hence the explicit length below. A number too long for the buffer,
    // such as 1e300, gives an empty text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A whole number comes out without a point, so 52 becomes "52.0"; infinity and NaN are left as
    // they are.
    if (!text.contains(QLatin1Char('.')) && std::isfinite(degrees))
        text += QLatin1String(".0");
    return text;
}

QUrl forecastUrl(const QUrl& serviceAddress, double latitude, double longitude, WeatherUnits units)
{
    const QString scheme = serviceAddress.scheme().toLower();
    if (!serviceAddress.isValid() || serviceAddress.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !std::isfinite(latitude) || !std::isfinite(longitude))
        return QUrl();
    QUrl url = serviceAddress;
    // One trailing slash is dropped so that an address with or without it gives the same path:
    // both "/api" and "/api/" lead to "/api/v1/forecast".
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), coordinateText(latitude));
    query.addQueryItem(QStringLiteral("longitude"), coordinateText(longitude));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code,is_day"));
    query.addQueryItem(QStringLiteral("daily"), QStringLiteral("temperature_2m_max,temperature_2m_min,weather_code"));
    // The three settings vary separately: uk shares Celsius and millimetres with metric but miles
    // per hour with us.
    query.addQueryItem(QStringLiteral("temperature_unit"), units == WeatherUnits::us ? QStringLiteral("fahrenheit") : QStringLiteral("celsius"));
    query.addQueryItem(QStringLiteral("wind_speed_unit"), units == WeatherUnits::metric ? QStringLiteral("kmh") : QStringLiteral("mph"));
    query.addQueryItem(QStringLiteral("precipitation_unit"), units == WeatherUnits::us ? QStringLiteral("inch") : QStringLiteral("mm"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    // Six days are today and five more; makeForecast drops today.
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("6"));
    url.setQuery(query);
    return url;
}

namespace {

bool readNumber(const QJsonValue& value, double* out)
{
    if (!value.isDouble())
        return false;
    *out = value.toDouble();
    return true;
}

// JSON has a single number type, so 3.0 is accepted as 3 while 3.5 is refused. The range test
// comes before the cast, because converting a double that does not fit an int is undefined.
bool readInteger(const QJsonValue& value, int* out)
{
    double number = 0;
    if (!readNumber(value, &number) || number != std::trunc(number) || std::abs(number) > 2147483647.0)
        return false;
    *out = static_cast<int>(number);
    return true;
}

// Stops at the first element the reader refuses, leaving the earlier ones in the output, so a
// caller must drop the list on failure. An empty array succeeds; a missing key does not.
template <class T, class Read>
bool readList(const QJsonObject& object, const char* key, QList<T>* out, Read read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return false;
    for (const QJsonValue& element : value.toArray()) {
        T item {};
        if (!read(element, &item))
            return false;
        out->append(item);
    }
    return true;
}

} // namespace

std::optional<ForecastReply> decodeReply(const QByteArray& body, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const std::optional<QJsonObject> parsed = json::parseObject(body);
    if (!parsed)
        return fail(QStringLiteral("the reply is not a JSON object"));
    const QJsonObject& root = *parsed;
    const QJsonObject current = root.value(QLatin1String("current")).toObject();
    const QJsonObject daily = root.value(QLatin1String("daily")).toObject();
    if (!root.value(QLatin1String("current")).isObject() || !root.value(QLatin1String("daily")).isObject())
        return fail(QStringLiteral("the reply lacks current or daily values"));
    ForecastReply reply;
    if (!readNumber(current.value(QLatin1String("temperature_2m")), &reply.temperature)
        || !readInteger(current.value(QLatin1String("weather_code")), &reply.weatherCode)
        || !readInteger(current.value(QLatin1String("is_day")), &reply.isDay))
        return fail(QStringLiteral("the current values are missing or malformed"));
    const auto readText = [](const QJsonValue& value, QString* out) {
        if (!value.isString())
            return false;
        *out = value.toString();
        return true;
    };
    if (!readList(daily, "time", &reply.dailyTimes, readText) || !readList(daily, "temperature_2m_max", &reply.dailyMax, readNumber)
        || !readList(daily, "temperature_2m_min", &reply.dailyMin, readNumber)
        || !readList(daily, "weather_code", &reply.dailyCodes, readInteger))
        return fail(QStringLiteral("the daily values are missing or malformed"));
    return reply;
}

QList<WeatherForecastDay> makeForecast(const ForecastReply& reply, const QDateTime& now)
{
    const qsizetype count = std::min({ reply.dailyTimes.size(), reply.dailyMax.size(), reply.dailyMin.size(), reply.dailyCodes.size() });
    const QDate today = now.toLocalTime().date();
    QList<WeatherForecastDay> days;
    for (qsizetype i = 0; i < count; ++i) {
        const QDate date = QDate::fromString(reply.dailyTimes[i], QStringLiteral("yyyy-MM-dd"));
        // The dates are compared rather than the first entry skipped, so a reply that begins
        // yesterday loses both yesterday and today.
        if (!date.isValid() || date <= today)
            continue;
        days.append({ date.startOfDay(), weatherSymbolName(reply.dailyCodes[i], true), reply.dailyMax[i], reply.dailyMin[i] });
    }
    return days;
}

WeatherSnapshot makeSnapshot(const ForecastReply& reply, const QString& locationName, const QDateTime& now)
{
    WeatherSnapshot snapshot;
    snapshot.locationName = locationName;
    snapshot.temperature = reply.temperature;
    // The first daily entry is taken as today's without looking at its date; empty lists leave the
    // high or low absent.
    if (!reply.dailyMax.isEmpty())
        snapshot.highTemperature = reply.dailyMax.first();
    if (!reply.dailyMin.isEmpty())
        snapshot.lowTemperature = reply.dailyMin.first();
    // Only 1 counts as day; any other number picks the night symbol.
    snapshot.symbolName = weatherSymbolName(reply.weatherCode, reply.isDay == 1);
    snapshot.conditionDescription = weatherConditionDescription(reply.weatherCode);
    snapshot.forecast = makeForecast(reply, now);
    return snapshot;
}

} // namespace weather

ForecastClient::ForecastClient(QUrl serviceAddress, int timeoutMilliseconds)
    : serviceAddress_(std::move(serviceAddress))
    , timeoutMilliseconds_(timeoutMilliseconds)
    , network_(new QNetworkAccessManager(this))
{
}

ForecastClient::~ForecastClient()
{
    for (const auto& reply : std::as_const(replies_))
        if (reply) {
            // abort() emits finished, so the connection goes first; otherwise the handler would
            // run the completion and change replies_ during this loop.
            reply->disconnect(this);
            reply->abort();
        }
}

int ForecastClient::fetch(double latitude, double longitude, WeatherUnits units, std::function<void(Result)> completion)
{
    // Numbers start at 1, which leaves 0 free for callers to mean no request.
    const int request = ++nextRequest_;
    const QUrl url = weather::forecastUrl(serviceAddress_, latitude, longitude, units);
    if (!url.isValid()) {
        // Answered on a later turn, like every other outcome.
        postToMain([completion = std::move(completion)] { completion({ std::nullopt, QStringLiteral("invalid request") }); });
        return request;
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(timeoutMilliseconds_);
    QNetworkReply* reply = boundedGet(*network_, networkRequest, maximumAnswerBytes, fetchDeadline);
    replies_.insert(request, reply);
    connect(reply, &QNetworkReply::finished, this, [this, request, reply, completion = std::move(completion)] {
        // Removed before the completion runs, so a cancel from there or later finds nothing. The
        // reply is deleted later because it is still emitting its signal.
        replies_.remove(request);
        reply->deleteLater();
        Result result;
        // The limits are asked about first, so their message wins over the reply's own error. Of
        // the other errors, a time-out stops in the next branch, while a 404 page is
        // ContentNotFoundError, above the bound, and goes on to decodeReply.
        if (const ReplyLimit limit = exceededLimit(reply); limit != ReplyLimit::none) {
            result.error = limit == ReplyLimit::tooLarge ? QStringLiteral("the answer is larger than %1 bytes").arg(maximumAnswerBytes)
                                                         : QStringLiteral("no complete answer within %1 s").arg(fetchDeadline);
            Logger(QStringLiteral("ForecastClient")).error(QStringLiteral("Refused the forecast of %1: %2").arg(reply->url().host(), result.error));
        } else if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
            // Transfer failures (no connection, time-out, host not found); an error
            // page with an HTTP status fails below, in the decoding.
            result.error = reply->errorString();
        } else {
            result.reply = weather::decodeReply(limitedReplyBody(reply), &result.error);
        }
        completion(std::move(result));
    });
    return request;
}

void ForecastClient::cancel(int request)
{
    const QPointer<QNetworkReply> reply = replies_.take(request);
    if (!reply)
        return;
    // Disconnecting before abort() keeps the completion from running; the finished handler would
    // have deleted the reply, so that is done here.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace palvo
