/*
 * Keeps a hash of images and a list of their keys in step under one mutex, each entry holding the
 * iterator of its key's list node. `object` and `setObject` move that node to the front, so
 * eviction takes keys from the back. Removed images move to a local vector that outlives the lock.
 */
#include "dock_model/IconCache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace palvo {

// A limit of 0 or less becomes 1, so eviction never drops the entry just stored.
IconCache::IconCache(int countLimit)
    : countLimit_(std::max(countLimit, 1))
{
}

int IconCache::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

std::optional<QImage> IconCache::object(const QString& key)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    // Splicing relinks the node without invalidating its iterator, so the stored `position` stays
    // good.
    order_.splice(order_.begin(), order_, it->position);
    return it->image;
}

bool IconCache::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return entries_.contains(key);
}

void IconCache::setObject(const QString& key, QImage image, Retention retention)
{
    // The evicted images are released after the lock: freeing pixels takes a while.
    std::vector<QImage> evicted;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            evicted.push_back(std::exchange(it->image, std::move(image)));
            it->retention = retention;
            order_.splice(order_.begin(), order_, it->position);
            return;
        }
        order_.push_front(key);
        entries_.insert(key, Entry { std::move(image), order_.begin(), retention });
        // With a limit of 2 and the order b, a, storing c gives c, b, a, and a goes.
        while (static_cast<int>(entries_.size()) > countLimit_) {
            auto last = entries_.find(order_.back());
            evicted.push_back(std::move(last->image));
            entries_.erase(last);
            order_.pop_back();
        }
    }
}

void IconCache::releaseFetchable()
{
    std::vector<QImage> released;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            // A picture shared with a view frees nothing when its entry goes.
            if (it->retention == Retention::fetchable && it->image.isDetached()) {
                released.push_back(std::move(it->image));
                order_.erase(it->position);
                // `erase` returns the next entry, so only the other branch advances.
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace palvo
