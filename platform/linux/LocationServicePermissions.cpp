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
    const LocationAuthorizationStatus status = location_->authorizationStatus();
    if (isAuthorized(status))
        return PermissionStatus::granted;
    return status == LocationAuthorizationStatus::notDetermined ? PermissionStatus::notDetermined : PermissionStatus::denied;
}

bool LocationServicePermissions::request(Permission permission)
{
    if (permission != Permission::location)
        return others_->request(permission);
    location_->requestWhenInUseAuthorization();
    return status(permission) == PermissionStatus::granted;
}

bool LocationServicePermissions::asksUser(Permission permission) const
{
    return permission == Permission::location || others_->asksUser(permission);
}

} // namespace palvo
