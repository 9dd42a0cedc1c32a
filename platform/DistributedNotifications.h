#pragma once

#include "foundation/Cancellable.h"

#include <QString>

#include <functional>

namespace palvo {

// The notifications that programs post to each other by name, such as the system Dock's
// "com.apple.dock.prefchanged" after its preferences changed.
class DistributedNotificationCenter {
public:
    virtual ~DistributedNotificationCenter() = default;

    // Registers for the notification `name` from any sender. The handler runs on the
    // main thread, never inside the stack of the call that posted. Cancelling the token
    // removes the registration.
    [[nodiscard]] virtual Cancellable addObserver(const QString& name, std::function<void()> handler) = 0;
    virtual void post(const QString& name) = 0;
};

} // namespace palvo
