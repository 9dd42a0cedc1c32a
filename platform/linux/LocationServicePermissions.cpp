/*
 * Splits permissions between two sources: the location is answered from the location service, and
 * everything else is passed on to `others_`, which must therefore not be null. `location_` may be
 * null, and each method checks it before use.
 */
#include "platform/linux/LocationServicePermissions.h"

namespace palvo {

LocationServicePermissions::LocationServicePermissions(std::shared_ptr<PrivacyPermissions> others, std::shared_ptr<Location> location)
    : others_(std::move(others))
    , location_(std::move(location))
{
}

PermissionStatus LocationServicePermissions::status(Permission permission) const
{
    if (permission != Permission::location)
        return others_->status(permission);
    if (!location_)
        return PermissionStatus::denied;
    const LocationAuthorizationStatus status = location_->authorizationStatus();
    // Service states that are neither authorized nor undetermined all count as denied.
    if (isAuthorized(status))
        return PermissionStatus::granted;
    return status == LocationAuthorizationStatus::notDetermined ? PermissionStatus::notDetermined : PermissionStatus::denied;
}

bool LocationServicePermissions::request(Permission permission)
{
    if (permission != Permission::location)
        return others_->request(permission);
    if (!location_)
        return false;
    location_->requestWhenInUseAuthorization();
    // Reads the status right after asking, so it is false while the user has not answered yet.
    return status(permission) == PermissionStatus::granted;
}

bool LocationServicePermissions::asksUser(Permission permission) const
{
    if (permission == Permission::location)
        return location_ != nullptr;
    return others_->asksUser(permission);
}

} // namespace palvo
