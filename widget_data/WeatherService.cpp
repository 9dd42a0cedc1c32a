/*
 * Finds out where the machine is, loads the forecast for that place and publishes weather, loading
 * state and error. refreshWeather checks the location permission and asks for one position;
 * handleLocations then starts a download, a place name is looked up, and finishLoad publishes the
 * outcome. A denied permission, a failed position or a failed download ends the chain early with
 * an error text. isAwaitingLocation_ marks a refresh that waits for permission or a position, and
 * currentTask_ numbers the loads so that a replaced one cannot publish.
 */
#include "widget_data/WeatherService.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/WebPages.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <climits>
#include <cmath>

namespace palvo {

namespace {

const char* const onboardingCompletedKey = "palvo.initialOnboardingCompleted";

// The application is told when the user's locale changes; the service hears it here.
class LocaleWatcher final : public QObject {
public:
    explicit LocaleWatcher(std::function<void()> changed) : changed_(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object also sees events bound for other objects, so the
        // receiver is compared; otherwise one locale change could count several times.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
            changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

// Range and finiteness are tested before the cast, which is undefined for a value that does not
// fit. Halves round away from zero, so 21.5 gives 22 and -2.5 gives -3; -0.4 gives plain 0,
// because the integer has no minus zero.
std::optional<long long> roundedDegrees(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < static_cast<double>(INT_MIN) || rounded > static_cast<double>(INT_MAX))
        return std::nullopt;
    return static_cast<long long>(rounded);
}

QString degrees(double value)
{
    const auto rounded = roundedDegrees(value);
    return (rounded ? QString::number(*rounded) : QStringLiteral("—")) + QStringLiteral("°");
}

Location* location()
{
    return Platform::find<Location>().get();
}

} // namespace

WeatherService::WeatherService()
{
    // The callbacks hold a weak pointer and can thus outlive the service: once alive_ is gone,
    // lock() fails and they touch no member.
    std::weak_ptr<bool> alive = alive_;
    if (Location* manager = location()) {
        authorizationStatus_.set(manager->authorizationStatus());
        manager->setHandlers({
            .authorizationChanged = [this, alive] { if (alive.lock()) handleAuthorizationChange(); },
            .didUpdateLocations = [this, alive](const QList<LocationCoordinate>& locations) { if (alive.lock()) handleLocations(locations); },
            .didFail = [this, alive](int code) { if (alive.lock()) handleLocationFailure(code); },
        });
    } else {
        // No way to learn where this machine is: nobody may use it.
        authorizationStatus_.set(LocationAuthorizationStatus::restricted);
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        localeWatcher_ = std::make_unique<LocaleWatcher>([this, alive] { if (alive.lock()) localeDidChange(); });
        app->installEventFilter(localeWatcher_.get());
    }
}

WeatherService::~WeatherService()
{
    *alive_ = false;
    if (Location* manager = location())
        manager->setHandlers({});
}

WeatherUnits WeatherService::currentUnits()
{
    switch (QLocale().measurementSystem()) {
    case QLocale::ImperialUSSystem:
        return WeatherUnits::us;
    case QLocale::ImperialUKSystem:
        return WeatherUnits::uk;
    case QLocale::MetricSystem:
        break;
    }
    return WeatherUnits::metric;
}

// Without clearSnapshot the last weather stays in place beside the error: that is the choice for a
// missing position, while lacking access clears it.
void WeatherService::showError(const char* text, bool clearSnapshot)
{
    if (clearSnapshot)
        snapshot_.set(std::nullopt);
    lastErrorDescription_.set(QString::fromUtf8(text));
}

void WeatherService::refreshWeather(bool force)
{
    if (isLoading_.get())
        return;
    const WeatherUnits units = currentUnits();
    // The snapshot is reused while it is younger than refreshInterval and in the units now wanted.
    // A failed load removes the snapshot, so the next call tries again at once.
    if (!force && lastRefreshDate_ && lastRefreshDate_->msecsTo(RunLoop::main().wallClock()) < refreshInterval * 1000 && snapshot_.get()
        && lastWeatherUnits_ == units)
        return;
    lastErrorDescription_.set(std::nullopt);
    Location* manager = location();
    const LocationAuthorizationStatus status = manager ? manager->authorizationStatus() : LocationAuthorizationStatus::restricted;
    if (isAuthorized(status)) {
        isLoading_.set(true);
        isAwaitingLocation_ = true;
        requestOneLocation();
        return;
    }
    // A missing manager was read as restricted above, so the pointer is set in this branch.
    // isLoading_ stays false while the user decides; handleAuthorizationChange picks up the
    // refresh through isAwaitingLocation_.
    if (status == LocationAuthorizationStatus::notDetermined) {
        const bool onboardingCompleted = UserDefaults::standard().boolValue(QString::fromLatin1(onboardingCompletedKey)).value_or(false);
        if (!onboardingCompleted) {
            isAwaitingLocation_ = true;
            manager->requestWhenInUseAuthorization();
            return;
        }
        showError(enableInSettingsText, true);
        return;
    }
    showError(manager ? accessNeededText : noLocationServiceText, true);
}

void WeatherService::requestOneLocation()
{
    Location* manager = location();
    if (!manager)
        return;
    manager->requestLocation();
    // A fix that never comes ends like a failed one.
    std::weak_ptr<bool> alive = alive_;
    // There is no platform error code here, so 0 is passed. If an answer came first,
    // isAwaitingLocation_ is already false and the timer does nothing.
    locationTimer_ = RunLoop::main().schedule(locationTimeout, [this, alive] {
        if (alive.lock() && isAwaitingLocation_ && isLoading_.get())
            handleLocationFailure(0);
    });
}

void WeatherService::handleAuthorizationChange()
{
    Location* manager = location();
    if (!manager)
        return;
    const LocationAuthorizationStatus status = manager->authorizationStatus();
    authorizationStatus_.set(status);
    // The callback is taken out before it runs, so it is answered once and may itself ask for
    // permission again. A status that is still undecided leaves it waiting.
    if (authorizationRequestContinuation_ && status != LocationAuthorizationStatus::notDetermined)
        std::exchange(authorizationRequestContinuation_, {})(isAuthorized(status));
    if (!isAwaitingLocation_)
        return;
    if (isAuthorized(status)) {
        isLoading_.set(true);
        requestOneLocation();
    } else if (status != LocationAuthorizationStatus::notDetermined) {
        isAwaitingLocation_ = false;
        isLoading_.set(false);
        showError(accessNeededText, true);
    }
}

void WeatherService::handleLocations(const QList<LocationCoordinate>& locations)
{
    locationTimer_.cancel();
    isAwaitingLocation_ = false;
    if (locations.isEmpty()) {
        isLoading_.set(false);
        showError(noLocationText, false);
        return;
    }
    startRefreshTask(locations.last());
}

void WeatherService::handleLocationFailure(int errorCode)
{
    locationTimer_.cancel();
    isAwaitingLocation_ = false;
    isLoading_.set(false);
    if (errorCode == Location::deniedErrorCode)
        showError(accessNeededText, true);
    else
        showError(noLocationText, false);
}

QUrl WeatherService::serviceAddress() const
{
    // An empty preference counts as unset. An unusable address is passed on as it is: forecastUrl
    // refuses it, and the load ends in finishLoad as a failure.
    const std::optional<QString> stored = PalvoPreferences::shared().weatherServiceAddress.get();
    return QUrl(stored && !stored->isEmpty() ? *stored : QString::fromLatin1(weather::defaultServiceAddress));
}

void WeatherService::startRefreshTask(const LocationCoordinate& coordinate)
{
    // A newer location replaces the load under way; the replaced one never publishes.
    const quint64 task = ++currentTask_;
    if (forecast_ && forecastRequest_)
        forecast_->cancel(forecastRequest_);
    const QUrl address = serviceAddress();
    // A changed address needs a new client; replacing the old one aborts whatever it still runs.
    if (!forecast_ || forecast_->serviceAddress() != address)
        forecast_ = std::make_unique<ForecastClient>(address);
    // Fixed here for the whole load, so finishLoad records the units the numbers were asked in
    // even if the locale changes meanwhile.
    const WeatherUnits units = currentUnits();
    std::weak_ptr<bool> alive = alive_;
    forecastRequest_ = forecast_->fetch(coordinate.latitude, coordinate.longitude, units, [this, alive, task, units, coordinate](ForecastClient::Result result) {
        // The liveness test comes first because currentTask_ is a member. The number catches an
        // answer that belongs to a replaced load.
        if (!alive.lock() || task != currentTask_)
            return;
        forecastRequest_ = 0;
        if (!result.reply) {
            Logger(QStringLiteral("WeatherService")).error(QStringLiteral("Weather download failed: %1").arg(result.error));
            finishLoad(task, units, std::nullopt);
            return;
        }
        // The place name is asked for with a limit; without an answer the coordinates name it.
        auto answered = std::make_shared<bool>(false);
        // Both the timer and the lookup hold a copy of this function, and the copies share one
        // flag, so the first to call it decides the name and the second does nothing.
        auto finish = [this, alive, task, units, coordinate, reply = *result.reply, answered](const std::optional<Placemark>& placemark) {
            if (!alive.lock() || *answered)
                return;
            *answered = true;
            finishLoad(task, units, weather::makeSnapshot(reply, placeName(placemark, coordinate), RunLoop::main().wallClock()));
        };
        placeNameTimer_ = RunLoop::main().schedule(placeNameTimeout, [finish] { finish(std::nullopt); });
        if (Location* manager = location())
            manager->reverseGeocode(coordinate, [finish](std::optional<Placemark> placemark) { finish(placemark); });
        else
            finish(std::nullopt);
    });
}

void WeatherService::finishLoad(quint64 task, WeatherUnits units, std::optional<WeatherSnapshot> snapshot)
{
    // A place name can arrive after a newer load has begun, so the number is checked once more.
    if (task != currentTask_)
        return;
    if (!snapshot) {
        snapshot_.set(std::nullopt);
        lastErrorDescription_.set(QString::fromUtf8(loadFailedText));
        isLoading_.set(false);
        return;
    }
    // isLoading_ is cleared last, so whoever watches it finds the snapshot and error already in
    // place.
    snapshot_.set(std::move(snapshot));
    lastRefreshDate_ = RunLoop::main().wallClock();
    lastWeatherUnits_ = units;
    lastErrorDescription_.set(std::nullopt);
    isLoading_.set(false);
}

void WeatherService::localeDidChange()
{
    // Having loaded nothing yet also counts as a change. If a load is running, refreshWeather
    // returns at once even though forced; that load records its own units, so a later call notices
    // the difference.
    if (lastWeatherUnits_ && *lastWeatherUnits_ == currentUnits())
        return;
    lastRefreshDate_.reset();
    refreshWeather(true);
}

void WeatherService::requestLocationPermission(std::function<void(bool)> completion)
{
    Location* manager = location();
    const LocationAuthorizationStatus status = manager ? manager->authorizationStatus() : LocationAuthorizationStatus::restricted;
    authorizationStatus_.set(status);
    // A settled status is answered before this call returns, an open one later, from
    // handleAuthorizationChange.
    if (status != LocationAuthorizationStatus::notDetermined) {
        completion(isAuthorized(status));
        return;
    }
    // Only one caller waits: an earlier one is answered "not allowed" rather than never.
    if (auto earlier = std::exchange(authorizationRequestContinuation_, std::move(completion)))
        earlier(false);
    manager->requestWhenInUseAuthorization();
}

void WeatherService::openWeatherApp()
{
    auto workspace = Platform::find<Workspace>();
    // The web page is the fallback for a workspace that knows neither application; without a
    // workspace nothing opens.
    if (!workspace)
        return;
    for (const char* identifier : { "com.apple.weather", "org.gnome.Weather" })
        if (const std::optional<QUrl> url = workspace->urlForApplication(QString::fromLatin1(identifier))) {
            workspace->openApplication(*url, {});
            return;
        }
    openWebPage(QUrl(QString::fromLatin1(weatherWebPage)));
}

QString WeatherService::temperatureText(const WeatherSnapshot& snapshot) { return degrees(snapshot.temperature); }

// With 21.6 and 12.2 the text is "H:22° L:12°"; with the high alone it is "High 22°", and with
// neither it is empty.
QString WeatherService::highLowText(const WeatherSnapshot& snapshot)
{
    if (snapshot.highTemperature && snapshot.lowTemperature)
        return QStringLiteral("H:") + degrees(*snapshot.highTemperature) + QStringLiteral(" L:") + degrees(*snapshot.lowTemperature);
    if (snapshot.highTemperature)
        return QStringLiteral("High ") + degrees(*snapshot.highTemperature);
    if (snapshot.lowTemperature)
        return QStringLiteral("Low ") + degrees(*snapshot.lowTemperature);
    return {};
}

QString WeatherService::weekdayText(const WeatherForecastDay& day)
{
    return QLocale().toString(day.date.toLocalTime(), QStringLiteral("ddd"));
}

// Tries town with region, town, region, name and coordinates in that order. A region equal to the
// town is left out, so a city state is not named twice. A placemark with all three fields empty
// falls through to the coordinates, such as "52.52, 13.40".
QString WeatherService::placeName(const std::optional<Placemark>& placemark, const LocationCoordinate& coordinate)
{
    if (placemark) {
        if (!placemark->locality.isEmpty()) {
            if (!placemark->administrativeArea.isEmpty() && placemark->administrativeArea != placemark->locality)
                return placemark->locality + QStringLiteral(", ") + placemark->administrativeArea;
            return placemark->locality;
        }
        if (!placemark->administrativeArea.isEmpty())
            return placemark->administrativeArea;
        if (!placemark->name.isEmpty())
            return placemark->name;
    }
    return QString::asprintf("%.2f, %.2f", coordinate.latitude, coordinate.longitude);
}

} // namespace palvo
