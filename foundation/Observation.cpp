/*
 * Notifies a handler once, before the first change to a property read inside a tracked closure.
 * While the closure runs, a thread-local scope collects reads by registrar; afterwards one shared
 * Registration is entered in the tables of the registrars that are still alive. willSet() takes
 * the registrations listed for a property, marks them spent, removes them from the registrars they
 * are armed on, then calls their handlers with no registrar mutex held. To keep observing, a
 * caller has to track again.
 */
#include "foundation/Observation.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace palvo {

namespace {

struct Registration {
    std::atomic<bool> spent { false };
    std::function<void()> onChange;
    // Every registrar this registration is armed on, with the properties it tracks there.
    std::vector<std::pair<std::weak_ptr<ObservationRegistrar::State>, std::vector<PropertyID>>> sites;
};

// Reads made on one registrar. The weak pointer keeps a scope from prolonging the life of the
// registrar's state; the raw key is only compared, never dereferenced.
struct Access {
    std::weak_ptr<ObservationRegistrar::State> state;
    const ObservationRegistrar::State* key;
    std::vector<PropertyID> properties;
};

struct TrackingScope {
    std::vector<Access> accesses;
    void record(const std::shared_ptr<ObservationRegistrar::State>& state, PropertyID property)
    {
        for (auto& access : accesses) {
            if (access.key == state.get()) {
                if (std::find(access.properties.begin(), access.properties.end(), property) == access.properties.end())
                    access.properties.push_back(property);
                return;
            }
        }
        accesses.push_back({ state, state.get(), { property } });
    }
};

// One per thread, so reads on other threads are not recorded; null when no scope is active.
thread_local TrackingScope* currentScope = nullptr;

} // namespace

struct ObservationRegistrar::State {
    std::mutex mutex;
    std::unordered_map<PropertyID, std::vector<std::shared_ptr<Registration>>> byProperty;
    std::atomic<int> armedCount { 0 };
    PropertyID nextID = 0;

    void remove(const std::shared_ptr<Registration>& registration, const std::vector<PropertyID>& properties)
    {
        std::lock_guard lock(mutex);
        bool removed = false;
        for (PropertyID property : properties) {
            auto it = byProperty.find(property);
            if (it == byProperty.end())
                continue;
            auto& list = it->second;
            const auto before = list.size();
            list.erase(std::remove(list.begin(), list.end(), registration), list.end());
            removed = removed || list.size() != before;
            if (list.empty())
                byProperty.erase(it);
        }
        // armedCount counts a registration once per registrar, not per property: a closure reading
        // three properties of one object adds 1, and 1 is taken off here.
        if (removed)
            armedCount.fetch_sub(1, std::memory_order_relaxed);
    }
};

ObservationRegistrar::ObservationRegistrar()
    : state_(std::make_shared<State>())
{
}

ObservationRegistrar::~ObservationRegistrar() = default;

PropertyID ObservationRegistrar::makePropertyID()
{
    std::lock_guard lock(state_->mutex);
    return state_->nextID++;
}

void ObservationRegistrar::access(PropertyID property) const
{
    if (currentScope)
        currentScope->record(state_, property);
}

void ObservationRegistrar::willSet(PropertyID property)
{
    // Cheap way out for a change nobody observes, without taking the mutex.
    if (state_->armedCount.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<std::shared_ptr<Registration>> due;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->byProperty.find(property);
        if (it == state_->byProperty.end())
            return;
        // Copied because remove() edits this list and handlers may register again; what they add
        // waits for the next change.
        due = it->second;
    }
    for (auto& registration : due) {
        // The exchange lets one caller through when two threads change tracked properties at once,
        // so the handler cannot run twice.
        if (registration->spent.exchange(true))
            continue;
        for (auto& [weakState, properties] : registration->sites) {
            if (auto state = weakState.lock())
                state->remove(registration, properties);
        }
        // Release the handler (and what it captured) once it has run.
        auto onChange = std::move(registration->onChange);
        registration->onChange = nullptr;
        if (onChange)
            onChange();
    }
}

int ObservationRegistrar::armedRegistrationCount() const { return state_->armedCount.load(); }

void withoutObservationTracking(const std::function<void()>& apply)
{
    // Null here makes access() record nothing; the guard brings the outer scope back even if apply
    // throws.
    TrackingScope* outer = std::exchange(currentScope, nullptr);
    struct Restore {
        TrackingScope* outer;
        ~Restore() { currentScope = outer; }
    } restore { outer };
    apply();
}

bool withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange)
{
    TrackingScope scope;
    TrackingScope* outer = currentScope;
    currentScope = &scope;
    // Declared after scope, so it is destroyed first, while inner still points to a live object.
    struct Restore {
        TrackingScope* outer;
        TrackingScope* inner;
        ~Restore()
        {
            currentScope = outer;
            // A tracked closure run inside another tracking scope is a read of the outer one too.
            if (outer)
                for (auto& access : inner->accesses)
                    if (auto state = access.state.lock())
                        for (PropertyID property : access.properties)
                            outer->record(state, property);
        }
    } restore { outer, &scope };
    apply();

    // Strong references hold these states through arming; registrars destroyed during apply drop
    // out.
    std::vector<std::pair<std::shared_ptr<ObservationRegistrar::State>, std::vector<PropertyID>>> live;
    for (auto& access : scope.accesses)
        if (auto state = access.state.lock())
            live.emplace_back(std::move(state), access.properties);
    if (live.empty())
        return false;

    auto registration = std::make_shared<Registration>();
    registration->onChange = std::move(onChange);
    // Sites are complete before the registration enters a table, since willSet() on another thread
    // may read them from then on.
    for (auto& [state, properties] : live)
        registration->sites.emplace_back(state, properties);
    for (auto& [state, properties] : live) {
        std::lock_guard lock(state->mutex);
        for (PropertyID property : properties)
            state->byProperty[property].push_back(registration);
        state->armedCount.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

} // namespace palvo
