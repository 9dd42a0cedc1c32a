#pragma once

#include "platform/LoginItem.h"

namespace palvo {

// The simulated desktop's login item: registering and unregistering change only this
// object, so a demo run leaves the user's real session as it found it.
class SimLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override { return status_; }
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
};

} // namespace palvo
