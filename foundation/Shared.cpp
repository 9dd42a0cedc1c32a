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
    std::vector<std::pair<std::type_index, std::unique_ptr<void, void (*)(void*)>>> instances; // creation order
    std::unordered_map<std::type_index, void*> index;
    std::unordered_set<std::type_index> creating;
};

Registry& registry()
{
    static Registry* instance = new Registry; // never destroyed: services live until the process ends
    return *instance;
}

void checkThread(const std::type_info& type)
{
    if (RunLoop::isInstalled() && !isMainThread()) {
        std::fprintf(stderr, "Palvo: shared instance %s used off the main thread\n", type.name());
        std::abort();
    }
}

} // namespace

void* SharedInstances::find(const std::type_info& type)
{
    auto& index = registry().index;
    auto it = index.find(type);
    return it == index.end() ? nullptr : it->second;
}

void SharedInstances::beginCreation(const std::type_info& type)
{
    checkThread(type);
    if (!registry().creating.insert(type).second) {
        std::fprintf(stderr, "Palvo: shared instance %s needs itself while it is being created\n", type.name());
        std::abort();
    }
}

void SharedInstances::finishCreation(const std::type_info& type, Holder holder)
{
    auto& reg = registry();
    reg.creating.erase(type);
    reg.index[type] = holder.get();
    reg.instances.emplace_back(type, std::move(holder));
}

void SharedInstances::replace(const std::type_info& type, Holder holder)
{
    auto& reg = registry();
    for (auto it = reg.instances.begin(); it != reg.instances.end(); ++it) {
        if (it->first == type) {
            auto old = std::move(it->second);
            reg.instances.erase(it);
            reg.index.erase(type);
            old.reset();
            break;
        }
    }
    if (!holder)
        return;
    reg.index[type] = holder.get();
    reg.instances.emplace_back(type, std::move(holder));
}

void SharedInstances::missingInstance(const std::type_info& type)
{
    std::fprintf(stderr, "Palvo: no instance given to install as %s\n", type.name());
    std::abort();
}

void SharedInstances::resetForTesting()
{
    auto& reg = registry();
    while (!reg.instances.empty()) {
        auto entry = std::move(reg.instances.back());
        reg.instances.pop_back();
        reg.index.erase(entry.first);
        entry.second.reset();
    }
    reg.creating.clear();
}

} // namespace palvo
