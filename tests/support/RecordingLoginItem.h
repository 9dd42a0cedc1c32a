#pragma once

#include "platform/LoginItem.h"

namespace palvo::test {

// A login item whose status a test sets. Registering makes it enabled, unregistering
// not registered; `refuseWith` makes both fail with that reason.
class RecordingLoginItem final : public LoginItem {
public:
    explicit RecordingLoginItem(LoginItemStatus initial = LoginItemStatus::notRegistered) : current(initial) {}

    LoginItemStatus status() override { return current; }

    bool registerItem(QString* error) override
    {
        ++registerCalls;
        return change(LoginItemStatus::enabled, error);
    }

    bool unregisterItem(QString* error) override
    {
        ++unregisterCalls;
        return change(LoginItemStatus::notRegistered, error);
    }

    LoginItemStatus current;
    int registerCalls = 0;
    int unregisterCalls = 0;
    QString refuseWith;

private:
    bool change(LoginItemStatus to, QString* error)
    {
        if (!refuseWith.isEmpty()) {
            if (error)
                *error = refuseWith;
            return false;
        }
        current = to;
        return true;
    }
};

} // namespace palvo::test
