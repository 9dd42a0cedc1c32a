/*
 * Keeps a list of element and name pairs that adding and removing edit and that wants() searches.
 * Scheduling is a separate switch: turning it off silences wants() but leaves the pairs in place.
 */
#include "platform/RegisteringAXObserver.h"

#include <utility>

namespace palvo {

RegisteringAXObserver::RegisteringAXObserver(std::int32_t pid, AXObserverCallback callback)
    : pid_(pid)
    , callback_(std::move(callback))
{
}

AXError RegisteringAXObserver::checkRegistration(const AXElement&) const { return AXError::success; }

AXError RegisteringAXObserver::addNotification(const AXElement& element, const QString& notification)
{
    // An override's refusal is returned before the list is touched, so a refused element leaves no
    // pair behind.
    if (const AXError error = checkRegistration(element); error != AXError::success)
        return error;
    // Only the exact pair counts as a duplicate; one name may be registered for several elements,
    // which keeps removal unambiguous.
    for (const auto& [registered, name] : registrations_)
        if (registered == element && name == notification)
            return AXError::notificationAlreadyRegistered;
    registrations_.append({ element, notification });
    return AXError::success;
}

AXError RegisteringAXObserver::removeNotification(const AXElement& element, const QString& notification)
{
    const auto before = registrations_.size();
    registrations_.removeIf([&](const auto& entry) { return entry.first == element && entry.second == notification; });
    return registrations_.size() == before ? AXError::notificationNotRegistered : AXError::success;
}

bool RegisteringAXObserver::wants(const AXElement& element, const QString& notification) const
{
    if (!scheduled_)
        return false;
    // Element 0 of the process stands for the whole application, so a pair registered on it
    // matches that name for whatever element is asked about.
    const AXElement application(pid_, 0);
    for (const auto& [registered, name] : registrations_)
        if (name == notification && (registered == application || registered == element))
            return true;
    return false;
}

} // namespace palvo
