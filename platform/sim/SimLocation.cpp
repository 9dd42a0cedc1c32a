/*
 * Stores a permission status and placemarks, and delivers each answer as a job on the main loop. A
 * job carries the handler that was set when it was queued, so replacing the handlers does not
 * redirect it.
 */
#include "platform/sim/SimLocation.h"

#include "foundation/RunLoop.h"

namespace palvo {

void SimLocation::setAuthorizationStatus(LocationAuthorizationStatus status)
{
    status_ = status;
    postToMain([handler = handlers_.authorizationChanged] {
        if (handler)
            handler();
    });
}

void SimLocation::deliverLocations(const QList<LocationCoordinate>& locations)
{
    postToMain([handler = handlers_.didUpdateLocations, locations] {
        if (handler)
            handler(locations);
    });
}

void SimLocation::fail(int errorCode)
{
    postToMain([handler = handlers_.didFail, errorCode] {
        if (handler)
            handler(errorCode);
    });
}

void SimLocation::setPlacemark(const LocationCoordinate& coordinate, std::optional<Placemark> placemark)
{
    placemarks_.append({ coordinate, std::move(placemark) });
}

void SimLocation::reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion)
{
    // Counted even when geocoding hangs, in which case the completion is dropped uncalled.
    ++geocodeRequests_;
    if (geocodingHangs_)
        return;
    std::optional<Placemark> found;
    // The loop runs to the end, so the placemark added last for an equal coordinate wins.
    for (const auto& [where, placemark] : placemarks_)
        if (where == coordinate)
            found = placemark;
    postToMain([completion = std::move(completion), found] { completion(found); });
}

} // namespace palvo
