/*
 * Keeps one registry of type-erased service instances, found by key and owned in creation order. A
 * first use goes through find, beginCreation, the constructor and finishCreation; the key sits in
 * `creating` meanwhile, so a nested request for the same key aborts. Installing or removing an
 * instance goes through replace instead.
 */
#include "foundation/Shared.h"

#include "foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace palvo {

namespace {

struct Registry {
    std::vector<std::pair<const void*, std::unique_ptr<void, void (*)(void*)>>> instances; // creation order
    std::unordered_map<const void*, void*> index;
    std::unordered_set<const void*> creating;
};

Registry& registry()
{
    static Registry* instance = new Registry; // never destroyed: services live until the process ends
    return *instance;
}

void checkThread(const std::type_info& type)
{
    // isMainThread() is false while no loop is installed, so the first test lets services be
    // created before there is one.
    if (RunLoop::isInstalled() && !isMainThread()) {
        std::fprintf(stderr, "Palvo: shared instance %s used off the main thread\n", type.name());
        std::abort();
    }
}

} // namespace

void* SharedInstances::find(Key key)
{
    auto& index = registry().index;
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

void SharedInstances::beginCreation(Key key, const std::type_info& type)
{
    checkThread(type);
    if (!registry().creating.insert(key).second) {
        std::fprintf(stderr, "Palvo: shared instance %s needs itself while it is being created\n", type.name());
        std::abort();
    }
}

void SharedInstances::finishCreation(Key key, Holder holder)
{
    auto& reg = registry();
    reg.creating.erase(key);
    reg.index[key] = holder.get();
    // If A's constructor asks for B, B finishes first and the order is B, A: A is destroyed while
    // B still exists.
    reg.instances.emplace_back(key, std::move(holder));
}

void SharedInstances::replace(Key key, Holder holder)
{
    auto& reg = registry();
    for (auto it = reg.instances.begin(); it != reg.instances.end(); ++it) {
        if (it->first == key) {
            auto old = std::move(it->second);
            reg.instances.erase(it);
            reg.index.erase(key);
            // The entry has left both containers before the destructor runs, and the loop must end
            // here because the erase invalidated `it`.
            old.reset();
            break;
        }
    }
    if (!holder)
        return;
    reg.index[key] = holder.get();
    reg.instances.emplace_back(key, std::move(holder));
}

void SharedInstances::missingInstance(const std::type_info& type)
{
    std::fprintf(stderr, "Palvo: no instance given to install as %s\n", type.name());
    std::abort();
}

void SharedInstances::resetForTesting()
{
    auto& reg = registry();
    // The back is read afresh on each pass, so an instance that a destructor creates is destroyed
    // too.
    while (!reg.instances.empty()) {
        auto entry = std::move(reg.instances.back());
        reg.instances.pop_back();
        reg.index.erase(entry.first);
        entry.second.reset();
    }
    reg.creating.clear();
}

} // namespace palvo
