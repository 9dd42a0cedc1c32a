#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Location.h"
#include "widget_data/WeatherForecast.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// The weather at the machine's location for the weather widget: the location (through
// the platform), the forecast download, the place's name. It also holds the dock's
// location permission. Main thread only.
class WeatherService {
    PALVO_SHARED_INSTANCE(WeatherService)

public:
    // A snapshot this young with unchanged units is reused.
    static constexpr double refreshInterval = 900.0;
    // Every answer the service waits for has a limit: a location fix, a place name.
    static constexpr double locationTimeout = 30.0;
    static constexpr double placeNameTimeout = 10.0;

    ~WeatherService();

    const Published<std::optional<WeatherSnapshot>>& snapshot() const { return snapshot_; }
    const Published<LocationAuthorizationStatus>& authorizationStatus() const { return authorizationStatus_; }
    const Published<bool>& isLoading() const { return isLoading_; }
    const Published<std::optional<QString>>& lastErrorDescription() const { return lastErrorDescription_; }
    std::optional<QDateTime> lastRefreshDate() const { return lastRefreshDate_; }

    void refreshWeather(bool force);
    // Answers whether location use is allowed, asking the user when nobody has decided.
    void requestLocationPermission(std::function<void(bool)> completion);
    // The permissions code stores the status it read.
    void setAuthorizationStatus(LocationAuthorizationStatus status) { authorizationStatus_.set(status); }
    // Opens the desktop's weather application, else a weather web page.
    void openWeatherApp();
    // The user's locale changed (its measurement system may have).
    void localeDidChange();

    // The units of the current locale's measurement system.
    static WeatherUnits currentUnits();

    // The texts of the tile.
    static QString temperatureText(const WeatherSnapshot& snapshot);
    static QString highLowText(const WeatherSnapshot& snapshot);
    static QString weekdayText(const WeatherForecastDay& day);
    // The name of a place: locality and area, the area, the name, else the coordinates.
    static QString placeName(const std::optional<Placemark>& placemark, const LocationCoordinate& coordinate);

    static constexpr const char* accessNeededText = "Location access is needed for local weather.";
    static constexpr const char* enableInSettingsText = "Enable location in Settings to show local weather.";
    static constexpr const char* noLocationText = "Couldn’t determine your location.";
    // The desktop has no location service at all.
    static constexpr const char* noLocationServiceText = "No location service on this desktop.";
    static constexpr const char* loadFailedText = "Couldn’t load weather.";
    static constexpr const char* weatherWebPage = "https://www.yr.no/en";

private:
    WeatherService();

    void handleAuthorizationChange();
    void handleLocations(const QList<LocationCoordinate>& locations);
    void handleLocationFailure(int errorCode);
    void requestOneLocation();
    void startRefreshTask(const LocationCoordinate& coordinate);
    void finishLoad(quint64 task, WeatherUnits units, std::optional<WeatherSnapshot> snapshot);
    void showError(const char* text, bool clearSnapshot);
    QUrl serviceAddress() const;

    Published<std::optional<WeatherSnapshot>> snapshot_;
    Published<LocationAuthorizationStatus> authorizationStatus_ { LocationAuthorizationStatus::notDetermined };
    Published<bool> isLoading_ { false };
    Published<std::optional<QString>> lastErrorDescription_;
    std::optional<QDateTime> lastRefreshDate_;
    std::optional<WeatherUnits> lastWeatherUnits_;
    bool isAwaitingLocation_ = false;
    std::function<void(bool)> authorizationRequestContinuation_;
    quint64 currentTask_ = 0; // the load that may still publish
    int forecastRequest_ = 0;
    Cancellable locationTimer_;
    Cancellable placeNameTimer_;
    std::unique_ptr<ForecastClient> forecast_;
    std::unique_ptr<QObject> localeWatcher_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo
