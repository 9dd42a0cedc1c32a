/*
 * Records every posted name and queues one main-loop job for each observer registered under it.
 * Jobs and cancellation handles hold weak references, so neither keeps an observer or the center
 * alive, and an observer cancelled before its job runs is not called.
 */
#include "platform/sim/SimDistributedNotificationCenter.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

Cancellable SimDistributedNotificationCenter::addObserver(const QString& name, std::function<void()> handler)
{
    auto observer = std::make_shared<Observer>(Observer { name, std::move(handler) });
    observers_.push_back(observer);
    std::weak_ptr<SimDistributedNotificationCenter> weakCenter = weak_from_this();
    std::weak_ptr<Observer> weakObserver = observer;
    return Cancellable([weakCenter, weakObserver] {
        auto observer = weakObserver.lock();
        if (!observer)
            return;
        // A job that is already queued checks this flag, so it stays quiet even if something else
        // still holds the observer.
        observer->active = false;
        if (auto center = weakCenter.lock())
            std::erase(center->observers_, observer);
    });
}

void SimDistributedNotificationCenter::post(const QString& name)
{
    posted_.append(name);
    // Without a run loop the name is still recorded, but nothing is delivered.
    if (!RunLoop::isInstalled())
        return;
    for (const auto& observer : observers_) {
        if (observer->name != name)
            continue;
        std::weak_ptr<Observer> weak = observer;
        postToMain([weak] {
            auto target = weak.lock();
            if (target && target->active)
                target->handler();
        });
    }
}

int SimDistributedNotificationCenter::observerCount(const QString& name) const
{
    return static_cast<int>(std::count_if(observers_.begin(), observers_.end(), [&](const auto& o) { return o->name == name; }));
}

} // namespace palvo
