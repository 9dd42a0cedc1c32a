/*
 * Tests the forecast code from its pure functions up to the downloading client: code tables,
 * request URL, reply decoding, snapshot building, then fetches over loopback sockets. replyBody
 * builds the JSON that the decoding and the client tests share, and httpResponse wraps it for
 * StubServer. Server and client live on the test's own thread, so a fetch gets on only while
 * processUntil pumps the event loop, until the callback has filled the test's optional. Dates come
 * from the run loop's wall clock, so bodies and snapshots agree on which day is today.
 */
#include "widget_data/WeatherForecast.h"

#include "foundation/Log.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::weather;

namespace {

// Lists six consecutive days from firstDay. maxList is pasted in as raw JSON text, which lets a
// test put a null among the numbers.
QByteArray replyBody(const QString& firstDay, const QByteArray& maxList = "[20.5, 21, 22, 23, 24, 25]")
{
    QStringList days;
    const QDate first = QDate::fromString(firstDay, "yyyy-MM-dd");
    for (int i = 0; i < 6; ++i)
        days << "\"" + first.addDays(i).toString("yyyy-MM-dd") + "\"";
    // The current weather is code 2 at night, and the six daily codes all differ, so a day read
    // from the wrong index shows up as another code.
    return "{\"latitude\": 52.5, \"current\": {\"temperature_2m\": 12.3, \"weather_code\": 2, \"is_day\": 0},"
           " \"daily\": {\"time\": ["
        + days.join(',').toUtf8() + "], \"temperature_2m_max\": " + maxList
        + ", \"temperature_2m_min\": [10, 11, 12, 13, 14, 15], \"weather_code\": [0, 3, 61, 71, 95, 45]}}";
}

// Reads the same clock that the tests hand to makeSnapshot; the system date could name another
// day.
QString localToday() { return RunLoop::main().wallClock().toLocalTime().date().toString("yyyy-MM-dd"); }

// Codes between the known ones (4) and outside them (-1, 100) fall back to the plain cloud and
// "Weather". Codes 3 and 4 share a symbol, so only the text tells them apart.
TEST(WeatherCodes, SymbolsAndTexts)
{
    const struct {
        int code;
        bool isDay;
        const char* symbol;
        const char* text;
    } cases[] = {
        { 0, true, "sun.max.fill", "Clear" }, { 0, false, "moon.stars.fill", "Clear" },
        { 2, false, "cloud.moon.fill", "Partly Cloudy" }, { 1, true, "cloud.sun.fill", "Mostly Clear" },
        { 3, true, "cloud.fill", "Overcast" }, { 4, true, "cloud.fill", "Weather" }, { 45, false, "cloud.fog.fill", "Fog" },
        { 57, true, "cloud.drizzle.fill", "Drizzle" }, { 82, true, "cloud.rain.fill", "Rain" }, { 86, true, "cloud.snow.fill", "Snow" },
        { 99, false, "cloud.bolt.rain.fill", "Thunderstorm" }, { -1, true, "cloud.fill", "Weather" }, { 100, true, "cloud.fill", "Weather" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weatherSymbolName(c.code, c.isDay), c.symbol) << c.code;
        EXPECT_EQ(weatherConditionDescription(c.code), c.text) << c.code;
    }
}

TEST(WeatherRequest, CoordinatesAndUnits)
{
    // Small values must come out as plain decimals, 5e-05 as 0.00005 and not in exponent form, and
    // a whole number keeps one decimal, as in 52.0.
    const struct {
        double value;
        const char* text;
    } coordinates[] = { { 52.52, "52.52" }, { 52.0, "52.0" }, { 5e-05, "0.00005" }, { -0.0001, "-0.0001" }, { 13.404954, "13.404954" } };
    for (const auto& c : coordinates)
        EXPECT_EQ(coordinateText(c.value), c.text) << c.value;

    // The uk row mixes systems, celsius and mm with mph, so the three unit names cannot be derived
    // from one metric flag.
    const struct {
        WeatherUnits units;
        const char* temperature;
        const char* wind;
        const char* precipitation;
    } units[] = { { WeatherUnits::metric, "celsius", "kmh", "mm" }, { WeatherUnits::uk, "celsius", "mph", "mm" },
        { WeatherUnits::us, "fahrenheit", "mph", "inch" } };
    for (const auto& u : units) {
        const QUrl url = forecastUrl(QUrl("https://api.example.com"), 5e-05, 13.4, u.units);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.path(), "/v1/forecast");
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("latitude"), "0.00005");
        EXPECT_EQ(query.queryItemValue("temperature_unit"), u.temperature);
        EXPECT_EQ(query.queryItemValue("wind_speed_unit"), u.wind);
        EXPECT_EQ(query.queryItemValue("precipitation_unit"), u.precipitation);
        // The order of the items is fixed too, latitude first and the day count last. Six days are
        // today plus the five that remain as forecast days.
        EXPECT_EQ(query.queryItems().first().first, "latitude");
        EXPECT_EQ(query.queryItems().last(), (QPair<QString, QString>("forecast_days", "6")));
    }
    // An invalid URL is how forecastUrl refuses its input, here a scheme that is not a web one and
    // a latitude that is not a number.
    EXPECT_FALSE(forecastUrl(QUrl("file:///etc"), 1, 2, WeatherUnits::metric).isValid());
    EXPECT_FALSE(forecastUrl(QUrl("https://api.example.com"), std::nan(""), 2, WeatherUnits::metric).isValid());
}

// Follows one reply from bytes to snapshot, then varies the first day, the list lengths and the
// syntax.
TEST(WeatherReply, DecodingAndForecastDays)
{
    QString error;
    const auto reply = decodeReply(replyBody(localToday()), &error);
    // Stops here on failure, since the lines below dereference the reply.
    ASSERT_TRUE(reply) << error.toStdString();
    const auto snapshot = makeSnapshot(*reply, "Here", RunLoop::main().wallClock());
    EXPECT_EQ(snapshot.symbolName, "cloud.moon.fill");
    EXPECT_EQ(snapshot.conditionDescription, "Partly Cloudy");
    // The high and low are the first entries of the daily lists, which belong to today.
    EXPECT_EQ(snapshot.highTemperature, 20.5);
    EXPECT_EQ(snapshot.lowTemperature, 10);
    ASSERT_EQ(snapshot.forecast.size(), 5); // today only gives the high and low
    // Forecast day 0 is list index 1, code 3, because today has been dropped.
    EXPECT_EQ(snapshot.forecast[0].symbolName, "cloud.fill");
    // A forecast day carries local midnight at its start, not noon or a UTC time.
    EXPECT_EQ(snapshot.forecast[0].date, RunLoop::main().wallClock().toLocalTime().date().addDays(1).startOfDay());
    EXPECT_EQ(snapshot.forecast[4].symbolName, "cloud.fog.fill"); // the day symbol

    // The place is already a day ahead: its first day is also the first forecast day.
    const QString tomorrow = RunLoop::main().wallClock().toLocalTime().date().addDays(1).toString("yyyy-MM-dd");
    // With the clock still at today no listed day is dropped, so all six stay; the result is not
    // cut to five.
    EXPECT_EQ(makeSnapshot(*decodeReply(replyBody(tomorrow), nullptr), "", RunLoop::main().wallClock()).forecast.size(), 6);

    // Unequal lists: only the common length.
    auto shorter = *reply;
    // Three minima against six dates leave three common days. The first of them is today, so two
    // are left.
    shorter.dailyMin = { 1, 2, 3 };
    EXPECT_EQ(makeForecast(shorter, RunLoop::main().wallClock()).size(), 2);

    // One bad part refuses the whole reply: a null in a list, a page that is not JSON, a
    // fractional weather code with empty lists, and a missing daily object.
    const QByteArray broken[] = {
        replyBody(localToday(), "[20.5, null, 22, 23, 24, 25]"),
        "<html>502 Bad Gateway</html>",
        "{\"current\": {\"temperature_2m\": 1, \"weather_code\": 2.5, \"is_day\": 1}, \"daily\": {\"time\": [], \"temperature_2m_max\": [], \"temperature_2m_min\": [], \"weather_code\": []}}",
        "{\"current\": {\"temperature_2m\": 1, \"weather_code\": 2, \"is_day\": 1}}",
    };
    for (const QByteArray& body : broken)
        EXPECT_FALSE(decodeReply(body, &error)) << body.toStdString();
}

// A loopback HTTP server that answers every request with one canned reply, or never.
class StubServer {
public:
    // An empty response makes a server that accepts the connection, reads the request and stays
    // silent, which the time-out test needs.
    explicit StubServer(QByteArray response) : response_(std::move(response))
    {
        // No port is given, so the system picks a free one and address() reads it back.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is also the context object, so this connection ends when the socket
                // is destroyed.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so they are gathered until the blank line
                    // that ends the head. The buffer is shared by the server's connections and not
                    // cleared, so requestLine() gives the first request.
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n") || response_.isEmpty())
                        return;
                    socket->write(response_);
                    // Closing waits until the written bytes have gone out, so the reply is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl address() const { return QUrl(QString("http://127.0.0.1:%1").arg(server_.serverPort())); }
    QByteArray requestLine() const { return request_.left(request_.indexOf("\r\n")); }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

QByteArray httpResponse(int status, const QByteArray& body)
{
    // Content-Length counts the bytes of the body, and Connection: close matches the server
    // hanging up after its answer.
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Runs the Qt event loop until `done` holds; a bound keeps a broken client from hanging the suite.
template <class Condition>
bool processUntil(Condition done)
{
    // This bound runs on real time, so moving the test clock with test::advance does not use it
    // up.
    QDeadlineTimer bound(20000);
    while (!done() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Asked once more after the loop, so a condition that came true just as the bound ran out
    // still counts.
    return done();
}

TEST(ForecastClientTest, DownloadsDecodesAndFails)
{
    // The body decides, not the status: a decodable forecast under status 500 is still a reply,
    // while 503 with plain text is an error.
    const struct {
        const char* label;
        QByteArray response;
        bool decodes;
    } cases[] = {
        { "good reply", httpResponse(200, replyBody(localToday())), true },
        { "error page", httpResponse(503, "Service Unavailable"), false },
        { "good body under an error status", httpResponse(500, replyBody(localToday())), true },
        { "not JSON", httpResponse(200, "nope"), false },
    };
    for (const auto& c : cases) {
        // Each row gets its own server, so the request line checked below belongs to that row.
        StubServer stub(c.response);
        ForecastClient client(stub.address());
        std::optional<ForecastClient::Result> result;
        client.fetch(52.52, 0.00005, WeatherUnits::us, [&](ForecastClient::Result r) { result = std::move(r); });
        ASSERT_TRUE(processUntil([&] { return result.has_value(); })) << c.label;
        EXPECT_EQ(result->reply.has_value(), c.decodes) << c.label << " " << result->error.toStdString();
        // Checks the coordinates as sent over the wire, in plain decimals and with latitude first.
        EXPECT_TRUE(stub.requestLine().startsWith("GET /v1/forecast?latitude=52.52&longitude=0.00005&")) << stub.requestLine().toStdString();
        EXPECT_TRUE(stub.requestLine().contains("temperature_unit=fahrenheit")) << c.label;
    }
}

TEST(ForecastClientTest, AnAnswerLargerThanTheBoundOrStillDrippingAtTheDeadlineIsAnError)
{
    // A good reply padded past the bound, with its length announced; a reply that never
    // ends; and one that drips a byte every 20 ms, never idle for the transfer time-out.
    const QByteArray padded = replyBody(localToday()) + QByteArray(ForecastClient::maximumAnswerBytes, ' ');
    // The padding alone is as long as the bound, so the body exceeds it by the length of the
    // forecast, and Content-Length says so from the start.
    StubServer announced(httpResponse(200, padded));
    // At 64 KiB a piece, 32 pieces make up the 2097152 bytes, so the bound is soon passed although
    // no length was announced.
    test::StreamingHttpStub endless(test::StreamingHttpStub::okHead(), QByteArray(64 * 1024, ' '), 1);
    test::StreamingHttpStub dripping(test::StreamingHttpStub::okHead(), " ", 20);
    const struct {
        const char* label;
        QUrl address;
        const test::StreamingHttpStub* drip; // the deadline passes once it has sent a byte
        const char* error;
    } cases[] = {
        { "announced", announced.address(), nullptr, "larger than 2097152 bytes" },
        { "endless", endless.address(), nullptr, "larger than 2097152 bytes" },
        { "dripping", dripping.address(), &dripping, "no complete answer within 30 s" },
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps one row's messages from satisfying the next row's
        // check.
        LogCapture log;
        ForecastClient client(c.address);
        std::optional<ForecastClient::Result> result;
        client.fetch(1, 2, WeatherUnits::metric, [&](ForecastClient::Result r) { result = std::move(r); });
        bool deadlinePassed = false;
        ASSERT_TRUE(processUntil([&] {
            // The clock moves only after a body byte has been sent, so the deadline hits an answer
            // under way and not a mere silence. The flag makes it move once, although this
            // condition is polled repeatedly.
            if (c.drip && !deadlinePassed && c.drip->bodyBytesSent() > 0) {
                deadlinePassed = true;
                test::advance(ForecastClient::fetchDeadline);
            }
            return result.has_value();
        })) << c.label;
        EXPECT_FALSE(result->reply) << c.label;
        EXPECT_TRUE(result->error.contains(c.error)) << c.label << ": " << result->error.toStdString();
        // The caller and the log get the same reason.
        EXPECT_TRUE(log.messages("ForecastClient").join('\n').contains(c.error)) << c.label;
    }
    // Trailing spaces are legal JSON white space, so in the announced case the size alone caused
    // the refusal.
    ASSERT_TRUE(decodeReply(padded, nullptr)) << "the padded body itself is a forecast";
}

TEST(ForecastClientTest, TimesOutAndCancels)
{
    StubServer silent(QByteArray {});
    // The second argument is the client's time-out, here short enough to run out in real time
    // within the bound of processUntil.
    ForecastClient client(silent.address(), 200);
    std::optional<ForecastClient::Result> result;
    client.fetch(1, 2, WeatherUnits::metric, [&](ForecastClient::Result r) { result = std::move(r); });
    ASSERT_TRUE(processUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->reply);
    EXPECT_FALSE(result->error.isEmpty());

    // A cancelled request never answers, even when its reply arrives.
    StubServer stub(httpResponse(200, replyBody(localToday())));
    ForecastClient other(stub.address());
    bool cancelledAnswered = false;
    std::optional<ForecastClient::Result> later;
    // fetch returns the number that cancel takes. No event is processed in between, so the answer
    // cannot have come before the cancel.
    const int first = other.fetch(1, 2, WeatherUnits::metric, [&](ForecastClient::Result) { cancelledAnswered = true; });
    other.cancel(first);
    // The absence of an answer cannot be waited for, so a second fetch on the same client marks
    // the point at which the first is checked.
    other.fetch(1, 2, WeatherUnits::metric, [&](ForecastClient::Result r) { later = std::move(r); });
    ASSERT_TRUE(processUntil([&] { return later.has_value(); }));
    EXPECT_TRUE(later->reply);
    EXPECT_FALSE(cancelledAnswered);

    // An address that is not a web address answers with an error, without a download.
    ForecastClient invalid(QUrl("ftp://example.com"));
    std::optional<ForecastClient::Result> refused;
    invalid.fetch(1, 2, WeatherUnits::metric, [&](ForecastClient::Result r) { refused = std::move(r); });
    // No socket is involved here, so running the loop until idle is enough.
    test::runUntilIdle();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "invalid request");
}

} // namespace
