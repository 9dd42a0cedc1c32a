/*
 * Drives the shared weather service on a simulated desktop, from authorization through location,
 * download and place name to a published snapshot or error text. WeatherWorld prepares the
 * desktop, the locale and a stubbed forecast address, and has to exist before a test first asks
 * for the service. The test hands over locations and moves the clock itself, while the download
 * runs over a real socket and needs processUntil. The service outlives a single refresh, so its
 * snapshot, its error and the time of its last load carry over from step to step within a test.
 */
#include "widget_data/WeatherService.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/RoutedHttpStub.h"

#include <QLocale>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using Status = LocationAuthorizationStatus;

QByteArray forecastBody()
{
    const QDate today = RunLoop::main().wallClock().toLocalTime().date();
    QStringList days;
    for (int i = 0; i < 6; ++i)
        days << "\"" + today.addDays(i).toString("yyyy-MM-dd") + "\"";
    return "{\"current\": {\"temperature_2m\": 21.4, \"weather_code\": 0, \"is_day\": 1}, \"daily\": {\"time\": [" + days.join(',').toUtf8()
        + "], \"temperature_2m_max\": [20.5, 1, 2, 3, 4, 5], \"temperature_2m_min\": [-0.5, 1, 2, 3, 4, 5], \"weather_code\": [0, 1, 2, 3, 45, 61]}}";
}

// Keeps the default locale as it was.
struct LocaleScope {
    // A default-constructed QLocale copies the current default, and members are initialised before
    // the constructor body runs, so this holds the locale from before the change. Nested scopes
    // must end in reverse order.
    QLocale saved;
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

// The order of the members matters: the locale is set before the desktop is built and restored
// after it is gone, and location refers into the desktop, which must therefore come first.
struct WeatherWorld {
    LocaleScope locale { "de_DE" };
    std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder().install();
    SimLocation& location = desktop->location();
    test::RoutedHttpStub stub;
    const LocationCoordinate here { 52.52, 13.405 };

    WeatherWorld(Status status = Status::authorizedWhenInUse)
    {
        location.setAuthorizationStatus(status);
        stub.respond("/v1/forecast", 200, forecastBody());
        // Points the service at the stub through the user defaults, so this has to be set before a
        // refresh.
        UserDefaults::standard().set(QStringLiteral("palvo.weatherServiceAddress"), PlistValue(stub.address().toString()));
        // Locality and area are both "Berlin", the case in which the place name must not be
        // doubled.
        location.setPlacemark(here, Placemark { "Berlin", "Berlin", "Mitte" });
        test::runUntilIdle();
    }
    // Looks the service up on each call, so a test that removes the shared instance gets the new
    // one next time.
    WeatherService& weather() { return WeatherService::shared(); }
    // Call it after a refresh has started. True only means that loading ended, whether well or
    // badly, so callers check the snapshot or the error themselves.
    bool loadsAfterLocation()
    {
        location.deliverLocations({ here });
        return test::processUntil([&] { return !weather().isLoading().get(); });
    }
};

TEST(WeatherServiceTest, LoadsAndGatesFor900Seconds)
{
    WeatherWorld w;
    WeatherService& weather = w.weather();
    weather.refreshWeather(false);
    // Loading is set and the location asked for within the call itself, before any event is
    // processed.
    EXPECT_TRUE(weather.isLoading().get());
    EXPECT_EQ(w.location.locationRequests(), 1);
    ASSERT_TRUE(w.loadsAfterLocation());
    ASSERT_TRUE(weather.snapshot().get());
    EXPECT_EQ(weather.snapshot().get()->locationName, "Berlin"); // locality equal to its area: no comma
    EXPECT_EQ(WeatherService::temperatureText(*weather.snapshot().get()), "21°");
    // Halves round away from zero: 20.5 becomes 21 and -0.5 becomes -1.
    EXPECT_EQ(WeatherService::highLowText(*weather.snapshot().get()), "H:21° L:-1°");
    EXPECT_FALSE(weather.lastErrorDescription().get());
    // A request line reads method, target, version. The second word is the target, and the made-up
    // host in front turns it into a URL that can be parsed.
    EXPECT_TRUE(QUrlQuery(QUrl("http://x" + w.stub.requestLines().last().split(' ').value(1))).queryItemValue("temperature_unit") == "celsius");

    // After 899 seconds an unforced refresh is still ignored; at exactly 900 it goes through.
    test::advance(899);
    weather.refreshWeather(false);
    EXPECT_EQ(w.location.locationRequests(), 1);
    test::advance(1);
    weather.refreshWeather(false);
    EXPECT_EQ(w.location.locationRequests(), 2);
    // While loading, even a forced refresh does nothing.
    weather.refreshWeather(true);
    EXPECT_EQ(w.location.locationRequests(), 2);
}

TEST(WeatherServiceTest, LocaleChangeLoadsInTheNewUnits)
{
    WeatherWorld w;
    w.weather().refreshWeather(false);
    ASSERT_TRUE(w.loadsAfterLocation());
    // The count so far, against which the change of locale must add exactly one download.
    const qsizetype downloads = w.stub.requestLines().size();

    w.weather().localeDidChange(); // same units: nothing
    EXPECT_EQ(w.location.locationRequests(), 1);

    // This scope lies inside the German one of the world and ends before it, so both locales are
    // put back in the right order.
    LocaleScope us("en_US");
    w.weather().localeDidChange();
    // New units load at once, although no time has passed since the last load and the 900 seconds
    // would hold back an ordinary refresh.
    EXPECT_EQ(w.location.locationRequests(), 2);
    ASSERT_TRUE(w.loadsAfterLocation());
    ASSERT_EQ(w.stub.requestLines().size(), downloads + 1);
    const QUrlQuery query(QUrl("http://x" + w.stub.requestLines().last().split(' ').value(1)));
    EXPECT_EQ(query.queryItemValue("temperature_unit"), "fahrenheit");
    EXPECT_EQ(query.queryItemValue("wind_speed_unit"), "mph");
    EXPECT_EQ(query.queryItemValue("precipitation_unit"), "inch");
}

TEST(WeatherServiceTest, AuthorizationBranches)
{
    // None of these rows gets as far as asking for a location. Only the undecided one during
    // onboarding prompts the user, and it reports no error.
    const struct {
        const char* label;
        Status status;
        bool onboardingCompleted;
        const char* error; // none when empty
        int prompts;
    } cases[] = {
        { "denied", Status::denied, false, WeatherService::accessNeededText, 0 },
        { "restricted", Status::restricted, true, WeatherService::accessNeededText, 0 },
        { "undecided after onboarding", Status::notDetermined, true, WeatherService::enableInSettingsText, 0 },
        { "undecided during onboarding", Status::notDetermined, false, "", 1 },
    };
    for (const auto& c : cases) {
        WeatherWorld w(c.status);
        UserDefaults::standard().set(QStringLiteral("palvo.initialOnboardingCompleted"), PlistValue(c.onboardingCompleted));
        // Counted as a difference, so that requests made before the refresh do not matter.
        const int promptsBefore = w.location.authorizationRequests();
        w.weather().refreshWeather(true);
        // No error at all is turned into an empty string, which matches the empty text of the last
        // row.
        EXPECT_EQ(w.weather().lastErrorDescription().get().value_or(QString()), QString::fromUtf8(c.error)) << c.label;
        EXPECT_FALSE(w.weather().isLoading().get()) << c.label;
        EXPECT_EQ(w.location.authorizationRequests() - promptsBefore, c.prompts) << c.label;
        EXPECT_EQ(w.location.locationRequests(), 0) << c.label;
        // The shared service would carry its state into the next row, so it is removed while its
        // own world still exists.
        SharedInstances::remove<WeatherService>();
    }

    // The user allows location after the prompt: the waiting refresh goes on by itself.
    WeatherWorld w(Status::notDetermined);
    w.weather().refreshWeather(false);
    w.location.setAuthorizationStatus(Status::authorizedWhenInUse);
    // Lets the change of status reach the service, which then asks for the location without a
    // second call to refreshWeather.
    test::runUntilIdle();
    EXPECT_TRUE(w.weather().isLoading().get());
    EXPECT_EQ(w.location.locationRequests(), 1);
    EXPECT_EQ(w.weather().authorizationStatus().get(), Status::authorizedWhenInUse);
}

TEST(WeatherServiceTest, LocationFailuresAndTimeout)
{
    WeatherWorld w;
    w.weather().refreshWeather(false);
    // This load supplies the snapshot that the failures below must keep or clear.
    ASSERT_TRUE(w.loadsAfterLocation());
    ASSERT_TRUE(w.weather().snapshot().get());

    // Any other failure keeps the snapshot; a denial clears it.
    w.weather().refreshWeather(true);
    // Code 0 stands for a failure other than a denial. The refreshes here are forced because the
    // load just made would hold back an ordinary one.
    w.location.fail(0);
    test::runUntilIdle();
    EXPECT_EQ(w.weather().lastErrorDescription().get(), WeatherService::noLocationText);
    EXPECT_TRUE(w.weather().snapshot().get());
    EXPECT_FALSE(w.weather().isLoading().get());

    // A fix that never comes ends after the limit instead of loading forever.
    w.weather().refreshWeather(true);
    // One second before the limit the service still waits; at the limit it gives up.
    test::advance(WeatherService::locationTimeout - 1);
    EXPECT_TRUE(w.weather().isLoading().get());
    test::advance(1);
    EXPECT_FALSE(w.weather().isLoading().get());
    EXPECT_EQ(w.weather().lastErrorDescription().get(), WeatherService::noLocationText);

    w.weather().refreshWeather(true);
    // An empty list of locations counts as a failure to find the place, and the old snapshot
    // stays.
    w.location.deliverLocations({});
    test::runUntilIdle();
    EXPECT_EQ(w.weather().lastErrorDescription().get(), WeatherService::noLocationText);
    EXPECT_TRUE(w.weather().snapshot().get());

    w.weather().refreshWeather(true);
    // After a denial the old weather is no longer shown, so the snapshot goes as well.
    w.location.fail(Location::deniedErrorCode);
    test::runUntilIdle();
    EXPECT_EQ(w.weather().lastErrorDescription().get(), WeatherService::accessNeededText);
    EXPECT_FALSE(w.weather().snapshot().get());
}

TEST(WeatherServiceTest, DownloadFailureAndNewerLocationWins)
{
    WeatherWorld w;
    // Replaces the good answer set up by the world. The status stays 200, so it is the body that
    // fails.
    w.stub.respond("/v1/forecast", 200, "not json");
    w.weather().refreshWeather(false);
    ASSERT_TRUE(w.loadsAfterLocation());
    EXPECT_EQ(w.weather().lastErrorDescription().get(), WeatherService::loadFailedText);
    EXPECT_FALSE(w.weather().snapshot().get());

    // Two locations in quick succession: only the second publishes.
    w.stub.respond("/v1/forecast", 200, forecastBody());
    const LocationCoordinate elsewhere { 48.1371, 11.5754 };
    w.location.setPlacemark(elsewhere, Placemark { "Munich", "Bavaria", "" });
    w.weather().refreshWeather(true);
    w.location.deliverLocations({ w.here });
    // Both locations are handed over before any event is processed, so the first one's download
    // cannot have finished when the second arrives.
    w.location.deliverLocations({ elsewhere });
    ASSERT_TRUE(test::processUntil([&] { return !w.weather().isLoading().get(); }));
    // Locality and area differ here, so both appear, joined by a comma.
    EXPECT_EQ(w.weather().snapshot().get()->locationName, "Munich, Bavaria");
}

TEST(WeatherServiceTest, PlaceNameWithoutAnAnswer)
{
    WeatherWorld w;
    w.location.setGeocodingHangs(true);
    w.weather().refreshWeather(false);
    w.location.deliverLocations({ { 5e-05, -0.126 } });
    // The forecast arrives, then the place name is asked for and never answers.
    ASSERT_TRUE(test::processUntil([&] { return w.location.geocodeRequests() == 1; }));
    // The limit for the name counts from the geocoding request, which is why the test waits for
    // that request before it moves the clock. Until the name comes or the limit passes, the
    // service stays loading.
    test::advance(WeatherService::placeNameTimeout - 1);
    EXPECT_TRUE(w.weather().isLoading().get());
    test::advance(1);
    EXPECT_FALSE(w.weather().isLoading().get());
    ASSERT_TRUE(w.weather().snapshot().get());
    // Without a name the coordinates stand in, rounded to two decimals: 5e-05 gives 0.00 and
    // -0.126 gives -0.13. The decimal point stays a point although the default locale is German.
    EXPECT_EQ(w.weather().snapshot().get()->locationName, "0.00, -0.13");

    // The order of preference is locality with area, area alone, the third field, then the
    // coordinates. A placemark with nothing in it counts the same as none.
    const struct {
        std::optional<Placemark> placemark;
        const char* name;
    } names[] = { { Placemark { "Springfield", "Illinois", "x" }, "Springfield, Illinois" }, { Placemark { "", "Bavaria", "x" }, "Bavaria" },
        { Placemark { "", "", "Somewhere" }, "Somewhere" }, { Placemark {}, "1.00, 2.00" }, { std::nullopt, "1.00, 2.00" } };
    for (const auto& n : names)
        EXPECT_EQ(WeatherService::placeName(n.placemark, { 1, 2 }), n.name);
}

TEST(WeatherServiceTest, PermissionRequestAndTexts)
{
    WeatherWorld w(Status::notDetermined);
    std::optional<bool> first;
    std::optional<bool> second;
    w.weather().requestLocationPermission([&](bool allowed) { first = allowed; });
    w.weather().requestLocationPermission([&](bool allowed) { second = allowed; });
    EXPECT_EQ(first, false); // replaced by the newer request, answered rather than left waiting
    // authorizedAlways counts as allowed, just as authorizedWhenInUse would let a refresh go on.
    w.location.setAuthorizationStatus(Status::authorizedAlways);
    test::runUntilIdle();
    EXPECT_EQ(second, true);

    WeatherWorld denied(Status::denied);
    std::optional<bool> answer;
    // The service so far belongs to the first world, so it is removed before the denied world asks
    // for its own.
    SharedInstances::remove<WeatherService>();
    denied.weather().requestLocationPermission([&](bool allowed) { answer = allowed; });
    // A status already decided is answered within the call, without running the loop.
    EXPECT_EQ(answer, false);

    WeatherSnapshot snapshot;
    snapshot.temperature = -2.5;
    // Halves round away from zero for negative values too, so -2.5 gives -3.
    EXPECT_EQ(WeatherService::temperatureText(snapshot), "-3°");
    // With neither a high nor a low the text is empty; with just one of them it is spelled out as
    // "High" or "Low".
    EXPECT_EQ(WeatherService::highLowText(snapshot), "");
    snapshot.highTemperature = 20.4;
    EXPECT_EQ(WeatherService::highLowText(snapshot), "High 20°");
    snapshot.highTemperature.reset();
    // Far too large for an integer, so a dash takes the place of the number.
    snapshot.lowTemperature = 1e300;
    EXPECT_EQ(WeatherService::highLowText(snapshot), "Low —°");
    // The weekday name follows the default locale, which is German in this test until here. 14
    // December 2026 is a Monday.
    LocaleScope english("en_US");
    EXPECT_EQ(WeatherService::weekdayText({ QDateTime(QDate(2026, 12, 14), QTime(0, 0)), "sun.max.fill", 1, 0 }), "Mon");
}

} // namespace
