/*
 * Keeps hot key registrations in a shared list and turns a press into a queued call of the
 * matching handler. Cancelling removes the entry through a weak reference to that list, so a
 * handle may outlive this object.
 */
#include "platform/sim/SimGlobalHotKeys.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

Cancellable SimGlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::function<void()> pressed)
{
    const Combination combination { keyCode, modifiers };
    // A refused or already taken combination gets an empty Cancellable and is not counted.
    if (refused_.contains(combination)
        || std::any_of(registrations_->cbegin(), registrations_->cend(), [&](const Registration& r) { return r.combination == combination; }))
        return {};
    // The pointer also serves as the registration's identity: cancelling an old handle leaves a
    // later registration of the same combination in place.
    auto handler = std::make_shared<std::function<void()>>(std::move(pressed));
    registrations_->append({ combination, handler });
    ++registrationCount_;
    return Cancellable([weak = std::weak_ptr<QList<Registration>>(registrations_), handler] {
        if (auto registrations = weak.lock())
            registrations->removeIf([&](const Registration& r) { return r.pressed == handler; });
    });
}

QList<SimGlobalHotKeys::Combination> SimGlobalHotKeys::registered() const
{
    QList<Combination> combinations;
    for (const Registration& registration : *registrations_)
        combinations.append(registration.combination);
    return combinations;
}

bool SimGlobalHotKeys::press(std::uint16_t keyCode, std::uint32_t modifiers)
{
    for (const Registration& registration : *registrations_) {
        if (registration.combination != Combination { keyCode, modifiers })
            continue;
        // The press does nothing if the handler has been freed by the time the job runs.
        postToMain([weak = std::weak_ptr<std::function<void()>>(registration.pressed)] {
            if (auto pressed = weak.lock())
                (*pressed)();
        });
        return true;
    }
    return false;
}

} // namespace palvo
