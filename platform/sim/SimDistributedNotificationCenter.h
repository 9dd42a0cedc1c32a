#pragma once

#include "platform/DistributedNotifications.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace palvo {

// Distributed notifications on the simulated desktop: a post reaches every observer of
// the name, each as its own job on the main run loop.
class SimDistributedNotificationCenter final : public DistributedNotificationCenter,
                                               public std::enable_shared_from_this<SimDistributedNotificationCenter> {
public:
    Cancellable addObserver(const QString& name, std::function<void()> handler) override;
    void post(const QString& name) override;

    // Every name posted, in order.
    const QStringList& posted() const { return posted_; }
    int observerCount(const QString& name) const;

private:
    struct Observer {
        QString name;
        std::function<void()> handler;
        bool active = true;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
    QStringList posted_;
};

} // namespace palvo
