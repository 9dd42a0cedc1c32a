/*
 * Runs the Linux location, geocoding and sleep clients against fake services on the session bus,
 * and checks what reaches their handlers or the weather service above them. A test first sets how
 * the fake will answer, then makes a request and lets processUntil run events until the result
 * shows, because answers cross the bus asynchronously. Timeouts and hold periods pass through
 * test::advance on the test's clock, so no test waits them out. A fake lives as long as the
 * variable that holds it, and the test for a missing service depends on none being alive.
 */
#include "platform/Platform.h"
#include "platform/linux/GeoClueLocation.h"
#include "platform/linux/LogindSystemPower.h"
#include "platform/linux/NominatimGeocoder.h"
#include "foundation/UserDefaults.h"
#include "tests/platform_dbus/FakeBusServices.h"
#include "tests/support/HttpStub.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestWorld.h"
#include "widget_data/WeatherService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using Status = LocationAuthorizationStatus;
using Answer = test::FakeGeoClue::Answer;

using test::processUntil;

// A skip in SetUp keeps the test body from running, so the bodies can use sessionBus() without
// checking the connection again.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
};

// What a location client told its handlers.
struct Answers {
    // One entry per delivery, each holding the whole list that came with it, so the size counts
    // answers and not coordinates.
    QList<QList<LocationCoordinate>> locations;
    QList<int> failures;
    // Kept out of count(): a change of status does not answer a request for a location.
    int authorizationChanges = 0;
    int count() const { return static_cast<int>(locations.size() + failures.size()); }

    // The handlers capture this object's address, so it has to stay in place for as long as a
    // client may call them.
    Location::Handlers handlers()
    {
        return { .authorizationChanged = [this] { ++authorizationChanges; },
            .didUpdateLocations = [this](const QList<LocationCoordinate>& found) { locations.append(found); },
            .didFail = [this](int code) { failures.append(code); } };
    }
};

// The fake is declared first so that the service is on the bus before the client is built, and is
// still there when the client is destroyed.
struct GeoClueWorld {
    test::FakeGeoClue geoclue;
    GeoClueLocation client { QDBusConnection::sessionBus(), QStringLiteral("verinalt.Palvo-test") };
    Answers answers;
    GeoClueWorld() { client.setHandlers(answers.handlers()); }
    // Counts all answers since the world was made, not since the last call: after one answer, the
    // next request is awaited with answered(2). More answers than asked for also pass, so tests
    // check the exact sizes afterwards.
    bool answered(int count)
    {
        return processUntil([&] { return answers.count() >= count; });
    }
};

using GeoClueLocationTest = BusTest;

TEST_F(GeoClueLocationTest, OneFixPerRequestThenTheClientStops)
{
    GeoClueWorld w;
    ASSERT_TRUE(w.geoclue.isRegistered());
    EXPECT_TRUE(GeoClueLocation::isServiceAvailable(QDBusConnection::sessionBus()));
    w.client.requestLocation();
    w.client.requestLocation(); // while the first waits: answered by the same fix
    ASSERT_TRUE(w.answered(1));
    ASSERT_EQ(w.answers.locations.size(), 1);
    EXPECT_EQ(w.answers.locations[0], (QList<LocationCoordinate> { { 60.17, 24.94 } }));
    EXPECT_EQ(w.geoclue.desktopIdAtStart, "verinalt.Palvo-test");
    EXPECT_EQ(w.geoclue.requestedAccuracyLevel, GeoClueLocation::cityAccuracyLevel);
    EXPECT_EQ(w.geoclue.starts, 1);
    // The stop is a bus call of its own and may reach the fake after the fix has been delivered,
    // so it needs its own wait.
    ASSERT_TRUE(processUntil([&] { return w.geoclue.stops == 1; }));
    EXPECT_FALSE(w.geoclue.active);
    EXPECT_EQ(w.client.authorizationStatus(), Status::authorizedWhenInUse);
    // The fix left the status at authorizedWhenInUse, so there was no change to tell.
    EXPECT_EQ(w.answers.authorizationChanges, 0);

    // A later request starts the same client again and gets the new place.
    w.geoclue.latitude = -33.87;
    w.geoclue.longitude = 151.21;
    w.client.requestLocation();
    ASSERT_TRUE(w.answered(2));
    EXPECT_EQ(w.answers.locations[1], (QList<LocationCoordinate> { { -33.87, 151.21 } }));
    // Two starts but one GetClient: the client object is kept between requests, and stopping it
    // does not give it up.
    EXPECT_EQ(w.geoclue.getClientCalls, 1);
    EXPECT_EQ(w.geoclue.starts, 2);
    EXPECT_TRUE(w.answers.failures.isEmpty());
}

TEST_F(GeoClueLocationTest, ARefusalDeniesForAWhileThenGeoClueIsAskedAgain)
{
    GeoClueWorld w;
    w.geoclue.answer = Answer::deny;
    w.client.requestLocation();
    ASSERT_TRUE(w.answered(1));
    EXPECT_EQ(w.answers.failures, QList<int> { Location::deniedErrorCode });
    EXPECT_EQ(w.client.authorizationStatus(), Status::denied);
    // The refusal reaches the handlers twice, as the failed request and as a change of status.
    EXPECT_EQ(w.answers.authorizationChanges, 1);

    // Checks both sides of the limit: one second before the hold ends the status is still denied,
    // and at exactly refusalHoldSeconds it is not.
    test::advance(GeoClueLocation::refusalHoldSeconds - 1);
    EXPECT_EQ(w.client.authorizationStatus(), Status::denied);
    test::advance(1);
    // The status recovers by the clock alone, with no request made in between; the next request is
    // what finds out whether GeoClue still refuses.
    EXPECT_EQ(w.client.authorizationStatus(), Status::authorizedWhenInUse);

    // The user allowed it meanwhile.
    w.geoclue.answer = Answer::fix;
    w.client.requestLocation();
    ASSERT_TRUE(w.answered(2));
    EXPECT_EQ(w.answers.locations.size(), 1);
    // The refused attempt was the first start, so a second one shows that the request after the
    // hold really went to GeoClue.
    EXPECT_EQ(w.geoclue.starts, 2);
}

TEST_F(GeoClueLocationTest, AskingForAuthorizationAsksGeoClueAndDeliversNoLocation)
{
    GeoClueWorld w;
    w.geoclue.answer = Answer::deny;
    w.client.requestWhenInUseAuthorization();
    ASSERT_TRUE(processUntil([&] { return w.answers.authorizationChanges >= 1; }));
    EXPECT_EQ(w.client.authorizationStatus(), Status::denied);

    // Without this the refusal would still hold when authorization is asked for again.
    test::advance(GeoClueLocation::refusalHoldSeconds);
    w.geoclue.answer = Answer::fix;
    w.client.requestWhenInUseAuthorization();
    ASSERT_TRUE(processUntil([&] { return w.answers.authorizationChanges >= 2; }));
    ASSERT_TRUE(processUntil([&] { return w.geoclue.starts == 2 && !w.geoclue.active; })); // started, then stopped
    EXPECT_EQ(w.client.authorizationStatus(), Status::authorizedWhenInUse);
    // One change to denied and one back to authorizedWhenInUse.
    EXPECT_EQ(w.answers.authorizationChanges, 2);
    // Neither the refusal nor the fix shows up as an answer: both served the question of
    // authorization.
    EXPECT_EQ(w.answers.count(), 0);
}

TEST_F(GeoClueLocationTest, WithoutTheServiceTheLocationIsRestricted)
{
    // No fake is made in this test, so nobody owns the service's name on the bus.
    EXPECT_FALSE(GeoClueLocation::isServiceAvailable(QDBusConnection::sessionBus()));
    GeoClueLocation client(QDBusConnection::sessionBus(), QStringLiteral("verinalt.Palvo-test"));
    Answers answers;
    client.setHandlers(answers.handlers());
    client.requestLocation();
    ASSERT_TRUE(processUntil([&] { return answers.count() == 1; }));
    // The error code is the same as for a refusal; the restricted status is what tells the two
    // cases apart.
    EXPECT_EQ(answers.failures, QList<int> { Location::deniedErrorCode });
    EXPECT_EQ(client.authorizationStatus(), Status::restricted);
    EXPECT_EQ(answers.authorizationChanges, 1);
    // A further request answers at once, without asking the bus.
    client.requestLocation();
    // Emptying the queue is enough here, as no reply from the bus is awaited.
    test::runUntilIdle();
    EXPECT_EQ(answers.failures.size(), 2);
}

TEST_F(GeoClueLocationTest, AFixThatNeverComesTimesOut)
{
    GeoClueWorld w;
    w.geoclue.answer = Answer::silent;
    w.client.requestLocation();
    // The clock moves once the fake is active, so the timeout meets a client that waits for its
    // fix and not one still making its first calls.
    ASSERT_TRUE(processUntil([&] { return w.geoclue.active; }));
    test::advance(GeoClueLocation::fixTimeoutSeconds - 1);
    EXPECT_EQ(w.answers.count(), 0);
    test::advance(1);
    // A timeout has a code other than deniedErrorCode and leaves the status alone, so the next
    // request is not held back as after a refusal.
    EXPECT_EQ(w.answers.failures, QList<int> { 0 });
    EXPECT_EQ(w.client.authorizationStatus(), Status::authorizedWhenInUse);
    ASSERT_TRUE(processUntil([&] { return w.geoclue.stops == 1; }));
    EXPECT_FALSE(w.geoclue.active);
}

TEST_F(GeoClueLocationTest, WithoutAGeocoderThePlaceIsNamedByItsCoordinates)
{
    GeoClueLocation client(QDBusConnection::sessionBus(), QStringLiteral("verinalt.Palvo-test"));
    // The outer optional tells whether the completion ran, the inner one whether it brought a
    // place. An answer without a name is therefore a set outer value holding an empty inner one.
    std::optional<std::optional<Placemark>> found;
    client.reverseGeocode({ 60.17, 24.94 }, [&](std::optional<Placemark> placemark) { found = placemark; });
    EXPECT_FALSE(found); // answered later, as every answer
    test::runUntilIdle();
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    EXPECT_EQ(WeatherService::placeName(*found, { 60.17, 24.94 }), "60.17, 24.94");
}

// GeoClue's fix, the forecast and the geocoding service's answer make the weather: the
// place is named as the service names it, and by its coordinates when the service does
// not answer in time.
TEST_F(GeoClueLocationTest, TheWeatherNamesThePlaceAsTheGeocodingServiceDoes)
{
    // The forecast's days start at today on the test's clock, so the canned answer fits the time
    // at which the service reads it.
    const QDate today = RunLoop::main().wallClock().toLocalTime().date();
    QStringList days;
    for (int i = 0; i < 6; ++i)
        days << "\"" + today.addDays(i).toString("yyyy-MM-dd") + "\"";
    const QByteArray forecast = "{\"current\": {\"temperature_2m\": 3.5, \"weather_code\": 3, \"is_day\": 1}, \"daily\": {\"time\": ["
        + days.join(',').toUtf8() + "], \"temperature_2m_max\": [4, 1, 2, 3, 4, 5], \"temperature_2m_min\": [-1, 1, 2, 3, 4, 5], \"weather_code\": [3, 1, 2, 3, 45, 61]}}";
    test::HttpStub forecastService(test::HttpStub::response(200, forecast, "application/json"));
    test::HttpStub namingService(test::HttpStub::response(200, R"({"name":"Helsinki","address":{"city":"Helsinki","state":"Uusimaa"}})", "application/json"));
    // Its headers, then nothing more: a service that stalls.
    test::StreamingHttpStub stalledService(test::StreamingHttpStub::okHead(), " ", 1000 * 1000 * 1000);
    // Has to be set before the refreshes below, which would otherwise not ask the stub.
    UserDefaults::standard().set(QStringLiteral("palvo.weatherServiceAddress"), PlistValue(forecastService.url().toString()));

    for (const bool stalls : { false, true }) {
        SCOPED_TRACE(stalls ? "a stalled service" : "a service that answers");
        test::FakeGeoClue geoclue;
        const QString address = (stalls ? stalledService.address() : namingService.url()).toString();
        auto geocoder = std::make_shared<NominatimGeocoder>([address] { return address; });
        Platform::install<Location>(std::make_shared<GeoClueLocation>(QDBusConnection::sessionBus(), QStringLiteral("verinalt.Palvo-test"),
            [geocoder](const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion) {
                geocoder->reverseGeocode(coordinate, std::move(completion));
            }));
        // The previous pass removed the shared service at its end, so this call makes a new one
        // that works with the Location just installed.
        WeatherService& weather = WeatherService::shared();
        weather.refreshWeather(true);
        if (stalls) {
            // The clock may move only after the naming request has arrived; time passed earlier
            // might not count towards the timeout.
            ASSERT_TRUE(processUntil([&] { return stalledService.requests() == 1; }));
            test::advance(WeatherService::placeNameTimeout);
        }
        ASSERT_TRUE(processUntil([&] { return !weather.isLoading().get(); }));
        ASSERT_TRUE(weather.snapshot().get());
        EXPECT_EQ(weather.snapshot().get()->locationName, stalls ? "60.17, 24.94" : "Helsinki, Uusimaa");
        // One lookup per refresh, also when it stalls: the timeout falls back to the coordinates
        // without asking again.
        EXPECT_EQ(geocoder->requestCount(), 1);
        SharedInstances::remove<WeatherService>();
    }
}

TEST_F(GeoClueLocationTest, TheWeatherServiceShowsARefusal)
{
    test::FakeGeoClue geoclue;
    geoclue.answer = Answer::deny;
    Platform::install<Location>(std::make_shared<GeoClueLocation>(QDBusConnection::sessionBus(), QStringLiteral("verinalt.Palvo-test")));
    WeatherService& weather = WeatherService::shared();
    // Nothing has been asked yet, so the status is still the optimistic one; the refusal shows
    // after the refresh.
    EXPECT_EQ(weather.authorizationStatus().get(), Status::authorizedWhenInUse);
    weather.refreshWeather(true);
    EXPECT_TRUE(weather.isLoading().get());
    ASSERT_TRUE(processUntil([&] { return !weather.isLoading().get(); }));
    EXPECT_EQ(weather.lastErrorDescription().get(), QString::fromUtf8(WeatherService::accessNeededText));
    EXPECT_EQ(weather.authorizationStatus().get(), Status::denied);
}

using LogindSystemPowerTest = BusTest;

TEST_F(LogindSystemPowerTest, OnlyTheResumeCountsAsWaking)
{
    test::FakeLogind logind;
    ASSERT_TRUE(logind.isRegistered());
    LogindSystemPower power(QDBusConnection::sessionBus());
    ASSERT_TRUE(power.isListening());
    // A second subscriber to the same signal, which tells the test how many the bus has handed
    // out.
    test::SleepSignalCounter delivered(QDBusConnection::sessionBus());
    int wakes = 0;
    Cancellable observation = power.observeWake([&] { ++wakes; });
    int stoppedWakes = 0;
    Cancellable stopped = power.observeWake([&] { ++stoppedWakes; });
    // Cancelled before the first signal, so this observer must count nothing while the other goes
    // on.
    stopped.cancel();

    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    // The bus hands each signal to its subscribers from its own thread, one after the
    // other, so the counter can see the resume before the power source has it. A third
    // signal reaching the counter means both earlier ones reached the power source.
    logind.prepareForSleep(true);
    ASSERT_TRUE(processUntil([&] { return delivered.count == 3; }));
    // Lets wakes that are still queued run, so that a surplus one would be counted too.
    test::runUntilIdle();
    // Of the three signals two announce a sleep (true) and one the resume (false).
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(stoppedWakes, 0);
}

} // namespace
