/*
 * Keeps one type-erased implementation per interface type for the whole process, with one mutex
 * taken by every access to the map.
 */
#include "platform/Platform.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace palvo {

namespace {
std::mutex mutex;
std::unordered_map<std::type_index, std::shared_ptr<void>>& implementations()
{
    // Never deleted, so static destructors can still look things up.
    static auto* map = new std::unordered_map<std::type_index, std::shared_ptr<void>>;
    return *map;
}
} // namespace

void Platform::set(const std::type_info& type, std::shared_ptr<void> implementation)
{
    // Declared before the lock and so destroyed after it: a replaced implementation's destructor
    // may call back here without deadlock.
    std::shared_ptr<void> previous;
    std::lock_guard lock(mutex);
    auto& slot = implementations()[type];
    previous = std::exchange(slot, std::move(implementation));
}

void* Platform::lookup(const std::type_info& type)
{
    std::lock_guard lock(mutex);
    auto it = implementations().find(type);
    // The raw pointer shares no ownership; it dangles once the last owner lets go.
    return it == implementations().end() ? nullptr : it->second.get();
}

std::shared_ptr<void> Platform::lookupShared(const std::type_info& type)
{
    std::lock_guard lock(mutex);
    auto it = implementations().find(type);
    return it == implementations().end() ? nullptr : it->second;
}

void Platform::resetForTesting()
{
    std::unordered_map<std::type_index, std::shared_ptr<void>> old;
    {
        std::lock_guard lock(mutex);
        old.swap(implementations());
    }
}

} // namespace palvo
