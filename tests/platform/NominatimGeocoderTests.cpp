#include "platform/linux/NominatimGeocoder.h"

#include "foundation/Log.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/RoutedHttpStub.h"

#include <QLocale>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Keeps the default locale as it was.
struct LocaleScope {
    QLocale saved;
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

// A geocoder asking the stub, and what it answered.
struct GeocoderWorld {
    test::RoutedHttpStub stub;
    NominatimGeocoder geocoder { [this] { return stub.address().toString(); } };
    QList<std::optional<Placemark>> answers;

    void ask(const LocationCoordinate& coordinate)
    {
        geocoder.reverseGeocode(coordinate, [this](std::optional<Placemark> placemark) { answers.append(placemark); });
    }
    bool answered(qsizetype count)
    {
        return test::processUntil([&] { return answers.size() >= count; });
    }
    QUrlQuery lastQuery() const { return QUrlQuery(QUrl(QString::fromLatin1("http://x" + stub.requestLines().last().split(' ').value(1)))); }
};

// What the service's answers name: a town and its state, a city that is its own state,
// a place with only a state or only a name, the open sea (the service's own "nothing
// here"), and replies that are no answer at all.
TEST(NominatimGeocoderTest, NamesThePlaceTheAnswerGivesAndNothingForAnythingElse)
{
    const struct {
        const char* label;
        int status;
        QByteArray body;
        std::optional<Placemark> placemark;
    } cases[] = {
        { "a hit", 200, R"({"name":"Springfield","address":{"city":"Springfield","county":"Sangamon County","state":"Illinois","country":"United States"}})",
            Placemark { "Springfield", "Illinois", "Springfield" } },
        { "a locality equal to its area", 200, R"({"name":"Hamburg","address":{"city":"Hamburg","state":"Hamburg"}})", Placemark { "Hamburg", "Hamburg", "Hamburg" } },
        { "a village, its province", 200, R"({"address":{"village":"  Zell\nam See ","province":"Salzburg"}})", Placemark { "Zell am See", "Salzburg", "" } },
        { "only the state", 200, R"({"address":{"state":"Bavaria","city":7}})", Placemark { "", "Bavaria", "" } },
        { "only a name", 200, R"({"name":"Mont Blanc","address":{}})", Placemark { "", "", "Mont Blanc" } },
        { "an empty answer", 200, R"({"error":"Unable to geocode"})", std::nullopt },
        { "nothing usable", 200, R"({"address":{"country_code":"xx"}})", std::nullopt },
        { "an empty body", 200, "", std::nullopt },
        { "garbage", 200, "<html>Service Unavailable</html>", std::nullopt },
        { "a list", 200, "[1, 2]", std::nullopt },
        { "an address that is no object", 200, R"({"address":"Springfield"})", std::nullopt },
        { "a refusal with a good body", 429, R"({"address":{"city":"Springfield"}})", std::nullopt },
    };
    for (const auto& c : cases) {
        LogCapture log;
        GeocoderWorld w;
        w.stub.respond("/reverse", c.status, c.body);
        w.ask({ 39.7817, -89.6501 });
        ASSERT_TRUE(w.answered(1)) << c.label;
        EXPECT_EQ(w.answers.first(), c.placemark) << c.label;
        EXPECT_EQ(w.stub.requests().size(), 1) << c.label;
    }
}

// The service is told the place to two decimals only, asked for a town's detail in the
// user's language, and told who asks.
TEST(NominatimGeocoderTest, TheRequestNamesPalvoAndTheRoundedPlace)
{
    LocaleScope german("de_DE");
    GeocoderWorld w;
    w.stub.respond("/reverse", 200, R"({"address":{"city":"Berlin"}})");
    w.ask({ 52.52437, -13.41053 });
    ASSERT_TRUE(w.answered(1));
    ASSERT_EQ(w.stub.requests().size(), 1);
    EXPECT_TRUE(w.stub.requestLines().first().startsWith("GET /reverse?")) << w.stub.requestLines().first().toStdString();
    const QUrlQuery query = w.lastQuery();
    EXPECT_EQ(query.queryItemValue("lat"), "52.52");
    EXPECT_EQ(query.queryItemValue("lon"), "-13.41");
    EXPECT_EQ(query.queryItemValue("format"), "jsonv2");
    EXPECT_EQ(query.queryItemValue("zoom"), "10");
    EXPECT_EQ(query.queryItemValue("accept-language"), "de-DE,de");
    EXPECT_TRUE(w.stub.requests().first().contains("\r\nUser-Agent: Palvo/1.0 (weather place names)")) << w.stub.requests().first().toStdString();
}

// One request per place, at most one a second: the same rounded place is answered from
// what was kept, a request for it made while it is asked about waits for that answer, and
// another place waits until a second has passed since the last request began.
TEST(NominatimGeocoderTest, OneRequestPerPlaceAndAtMostOneASecond)
{
    GeocoderWorld w;
    w.stub.respond("/reverse", 200, R"({"address":{"city":"Springfield","state":"Illinois"}})");
    w.ask({ 39.7817, -89.6501 });
    w.ask({ 39.7801, -89.6549 }); // the same place to two decimals, asked meanwhile
    w.ask({ 40.1164, -88.2434 }); // another place
    ASSERT_TRUE(w.answered(2));
    EXPECT_EQ(w.stub.requests().size(), 1);
    EXPECT_EQ(w.answers[0], w.answers[1]);
    ASSERT_TRUE(w.answers[0]);

    test::advance(NominatimGeocoder::minimumInterval - 0.01);
    EXPECT_EQ(w.stub.requests().size(), 1) << "not within a second of the first";
    EXPECT_EQ(w.answers.size(), 2);
    test::advance(0.01);
    ASSERT_TRUE(w.answered(3));
    EXPECT_EQ(w.stub.requests().size(), 2);
    EXPECT_EQ(w.lastQuery().queryItemValue("lat"), "40.12");

    // Kept: the first place again, a second later, asks nobody.
    test::advance(NominatimGeocoder::minimumInterval);
    w.ask({ 39.78, -89.65 });
    EXPECT_EQ(w.answers.size(), 3) << "answered on a later turn";
    ASSERT_TRUE(w.answered(4));
    EXPECT_EQ(w.stub.requests().size(), 2);
    EXPECT_EQ(w.answers[3], w.answers[0]);
}

// A failure is not kept: the next request for the place asks again. An empty answer is
// the service's word and is kept.
TEST(NominatimGeocoderTest, FailuresAreAskedAgainAndAnEmptyAnswerIsKept)
{
    LogCapture log;
    GeocoderWorld w;
    w.stub.respond("/reverse", 503, "busy");
    w.ask({ 1, 2 });
    ASSERT_TRUE(w.answered(1));
    EXPECT_FALSE(w.answers[0]);
    EXPECT_TRUE(log.messages("NominatimGeocoder").join('\n').contains("status 503"));

    w.stub.respond("/reverse", 200, R"({"error":"Unable to geocode"})");
    test::advance(NominatimGeocoder::minimumInterval);
    w.ask({ 1, 2 });
    ASSERT_TRUE(w.answered(2));
    EXPECT_FALSE(w.answers[1]);
    EXPECT_EQ(w.stub.requests().size(), 2);

    test::advance(NominatimGeocoder::minimumInterval);
    w.ask({ 1, 2 });
    ASSERT_TRUE(w.answered(3));
    EXPECT_EQ(w.stub.requests().size(), 2) << "the service found nothing there: not asked again";
}

// A server that never answers, and one that drips its answer for ever, end at the
// forecast's deadline; one that floods ends at its bound. Each with nothing found.
TEST(NominatimGeocoderTest, AStalledOrEndlessServerEndsWithNothing)
{
    test::StreamingHttpStub dripping(test::StreamingHttpStub::okHead(), " ", 20);
    test::StreamingHttpStub endless(test::StreamingHttpStub::okHead(), QByteArray(64 * 1024, ' '), 1);
    test::RoutedHttpStub silent; // knows no path: never answers
    const struct {
        const char* label;
        QUrl address;
        std::function<bool()> underWay; // the deadline passes once the request is being answered
        const char* error;
    } cases[] = {
        { "stalled", silent.address(), [&] { return silent.requests().size() == 1; }, "no complete answer within 30 s" },
        { "dripping", dripping.address(), [&] { return dripping.bodyBytesSent() > 0; }, "no complete answer within 30 s" },
        { "endless", endless.address(), {}, "larger than 2097152 bytes" },
    };
    for (const auto& c : cases) {
        LogCapture log;
        const QString address = c.address.toString();
        NominatimGeocoder geocoder([address] { return address; });
        std::optional<std::optional<Placemark>> answer;
        geocoder.reverseGeocode({ 1, 2 }, [&](std::optional<Placemark> placemark) { answer = placemark; });
        bool deadlinePassed = false;
        ASSERT_TRUE(test::processUntil([&] {
            if (c.underWay && !deadlinePassed && c.underWay()) {
                deadlinePassed = true;
                test::advance(NominatimGeocoder::fetchDeadline);
            }
            return answer.has_value();
        })) << c.label;
        EXPECT_FALSE(*answer) << c.label;
        EXPECT_TRUE(log.messages("NominatimGeocoder").join('\n').contains(c.error)) << c.label << ": " << log.messages("NominatimGeocoder").join('\n').toStdString();
    }
}

// An address that is not a web address, or a coordinate off the globe, asks nobody.
TEST(NominatimGeocoderTest, AnUnusableAddressOrCoordinateAsksNobody)
{
    LogCapture log;
    NominatimGeocoder geocoder([] { return QStringLiteral("ftp://example.com"); });
    std::optional<std::optional<Placemark>> answer;
    geocoder.reverseGeocode({ 1, 2 }, [&](std::optional<Placemark> placemark) { answer = placemark; });
    EXPECT_FALSE(answer) << "answered on a later turn";
    test::runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(geocoder.requestCount(), 0);
    EXPECT_TRUE(log.messages("NominatimGeocoder").join('\n').contains("ftp://example.com"));

    const QUrl service("https://geo.example.com/nominatim/");
    EXPECT_FALSE(nominatim::reverseUrl(service, { 91, 0 }, {}).isValid());
    EXPECT_FALSE(nominatim::reverseUrl(service, { 0, std::nan("") }, {}).isValid());
    const QUrl url = nominatim::reverseUrl(service, { -0.001, 180 }, {});
    EXPECT_EQ(url.path(), "/nominatim/reverse");
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem("accept-language"));
    EXPECT_EQ(NominatimGeocoder::rounded({ -0.001, 13.405 }).latitude, 0.0);
    EXPECT_FALSE(std::signbit(NominatimGeocoder::rounded({ -0.001, 13.405 }).latitude)) << "no \"-0.00\" place";
}

} // namespace
