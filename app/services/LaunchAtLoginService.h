#pragma once

#include "foundation/Shared.h"
#include "platform/LoginItem.h"

namespace palvo {

// The one place that registers Palvo as the user's login item (platform `LoginItem`).
// The settings keep the user's choice and call `setEnabled` whenever it changes; start-up
// calls it once to bring the registration in line with that choice. The registration
// itself lives in the system; this service keeps no copy of it. Main thread only.
class LaunchAtLoginService {
    PALVO_SHARED_INSTANCE(LaunchAtLoginService)

public:
    // Brings the registration to `enabled`. True when it matches afterwards (or already
    // did, in which case the system is not asked to change anything); false when the
    // system refused, after logging the reason.
    bool setEnabled(bool enabled);

    // What the system reports.
    LoginItemStatus status() const;
    // Whether the login item counts as on: enabled, or registered and waiting for approval.
    bool isEnabled() const;

private:
    LaunchAtLoginService() = default;
};

} // namespace palvo
