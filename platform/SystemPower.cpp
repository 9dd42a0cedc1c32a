/*
 * Keeps wake handlers in a map under a number per observer. A wake posts one main-queue call per
 * handler, and each call looks its handler up again by number when it runs.
 */
#include "platform/SystemPower.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

Cancellable SystemPower::observeWake(std::function<void()> handler)
{
    // Numbers count up and are not reused, so a call still queued for a removed observer cannot
    // reach a later one.
    const quint64 key = ++observers_->next;
    observers_->handlers.emplace(key, std::move(handler));
    // The weak pointer lets a token outlive this object; cancelling then does nothing.
    return Cancellable([weak = std::weak_ptr<Observers>(observers_), key] {
        if (auto observers = weak.lock())
            observers->handlers.erase(key);
    });
}

void SystemPower::postDidWake()
{
    for (const auto& [key, handler] : observers_->handlers)
        // An observer that went away before its turn is not called.
        postToMain([weak = std::weak_ptr<Observers>(observers_), key = key] {
            auto observers = weak.lock();
            if (!observers)
                return;
            const auto found = observers->handlers.find(key);
            if (found != observers->handlers.end())
                found->second();
        });
}

Cancellable observeSystemWake(std::function<void()> handler)
{
    if (auto power = Platform::find<SystemPower>())
        return power->observeWake(std::move(handler));
    return {};
}

} // namespace palvo
