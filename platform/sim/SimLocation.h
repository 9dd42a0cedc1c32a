#pragma once

#include "platform/Location.h"

#include <QHash>

#include <deque>

namespace palvo {

// The location of the simulated desktop: a permission, a place, and requests that are
// answered by the test (or at once when an answer is queued).
class SimLocation final : public Location {
public:
    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    LocationAuthorizationStatus authorizationStatus() override { return status_; }
    void requestWhenInUseAuthorization() override { ++authorizationRequests_; }
    void requestLocation() override { ++locationRequests_; }
    void reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion) override;

    // The user's answer to a prompt, or a change in the settings: tells the handler.
    void setAuthorizationStatus(LocationAuthorizationStatus status);
    // Answers the location request (posted, as the system answers).
    void deliverLocations(const QList<LocationCoordinate>& locations);
    void fail(int errorCode);
    // The place reverse geocoding finds near a coordinate (none: nothing found).
    void setPlacemark(const LocationCoordinate& coordinate, std::optional<Placemark> placemark);
    // Reverse geocoding never answers (a service that hangs).
    void setGeocodingHangs(bool hangs) { geocodingHangs_ = hangs; }

    int authorizationRequests() const { return authorizationRequests_; }
    int locationRequests() const { return locationRequests_; }
    int geocodeRequests() const { return geocodeRequests_; }

private:
    Handlers handlers_;
    LocationAuthorizationStatus status_ = LocationAuthorizationStatus::notDetermined;
    int authorizationRequests_ = 0;
    int locationRequests_ = 0;
    int geocodeRequests_ = 0;
    QList<std::pair<LocationCoordinate, std::optional<Placemark>>> placemarks_;
    bool geocodingHangs_ = false;
};

} // namespace palvo
