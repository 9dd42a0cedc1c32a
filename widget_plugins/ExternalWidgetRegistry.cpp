/*
 * Finds plug-ins by identifier through a hash of positions into the registration list; replacing
 * the list rebuilds the hash with it.
 */
#include "widget_plugins/ExternalWidgetRegistry.h"

namespace palvo {

const ExternalWidgetRegistration* ExternalWidgetRegistry::registration(const QString& identifier) const
{
    const auto it = index_.constFind(identifier);
    return it == index_.constEnd() ? nullptr : &registrations_[*it];
}

// The old list is freed here, so pointers obtained from `registration` before this call dangle.
void ExternalWidgetRegistry::setRegistrations(std::vector<ExternalWidgetRegistration> registrations)
{
    registrations_ = std::move(registrations);
    index_.clear();
    for (std::size_t i = 0; i < registrations_.size(); ++i)
        if (!index_.contains(registrations_[i].metadata.identifier))
            index_.insert(registrations_[i].metadata.identifier, i);
}

} // namespace palvo
