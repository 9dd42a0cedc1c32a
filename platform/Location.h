#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// Whether the user lets the dock use the machine's location (numbered as the system
// numbers them; 3 and above are authorized).
enum class LocationAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorizedAlways = 3, authorizedWhenInUse = 4 };

inline bool isAuthorized(LocationAuthorizationStatus status) { return static_cast<int>(status) >= 3; }

struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate&) const = default;
};

// What reverse geocoding tells about a place; empty texts when it did not say.
struct Placemark {
    QString locality;
    QString administrativeArea;
    QString name;
    bool operator==(const Placemark&) const = default;
};

// The machine's approximate location (about 3 km) on request. Main thread only; every
// answer arrives later on the main thread through the handlers.
class Location {
public:
    // Error numbers a failed request carries.
    static constexpr int deniedErrorCode = 1;

    struct Handlers {
        std::function<void()> authorizationChanged;
        std::function<void(const QList<LocationCoordinate>&)> didUpdateLocations;
        std::function<void(int errorCode)> didFail;
    };

    virtual ~Location() = default;
    virtual void setHandlers(Handlers handlers) = 0;
    virtual LocationAuthorizationStatus authorizationStatus() = 0;
    // Asks the user; the answer comes through `authorizationChanged`.
    virtual void requestWhenInUseAuthorization() = 0;
    // One location, or a failure.
    virtual void requestLocation() = 0;
    // The place at a coordinate; absent when nothing is known. Answers once.
    virtual void reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion) = 0;
};

} // namespace palvo
