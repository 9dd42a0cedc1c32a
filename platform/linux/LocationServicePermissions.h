#pragma once

#include "platform/Location.h"
#include "platform/PrivacyPermissions.h"

#include <memory>

namespace palvo {

// The permissions of a desktop whose location service asks the user (GeoClue's agent
// does): the location is the user's to give, as the service last said; every other
// permission is as the desktop's own record has it. Without a location service
// (`location` null) nobody is asked and the location is not Palvo's to know: what the
// weather shows and what the permissions say come from the same answer.
class LocationServicePermissions final : public PrivacyPermissions {
public:
    LocationServicePermissions(std::shared_ptr<PrivacyPermissions> others, std::shared_ptr<Location> location);

    PermissionStatus status(Permission permission) const override;
    Cancellable observeChanges(std::function<void()> handler) override { return others_->observeChanges(std::move(handler)); }
    // The location: asks the service, whose answer comes later (a re-check reads it).
    bool request(Permission permission) override;
    bool asksUser(Permission permission) const override;

private:
    std::shared_ptr<PrivacyPermissions> others_;
    std::shared_ptr<Location> location_;
};

} // namespace palvo
