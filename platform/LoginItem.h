#pragma once

#include <QString>

namespace palvo {

// What the system says about Palvo's login item (the application started at login).
enum class LoginItemStatus {
    notRegistered,
    enabled,
    requiresApproval, // registered, waiting for the user's approval in the system's settings
    notFound,         // the system cannot find the application to register
};

// The main application's login item.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() = 0;
    // Registers / unregisters the application; false with a reason in `error` when the
    // system refuses.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
};

} // namespace palvo
