#pragma once

#include "foundation/Cancellable.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace palvo {

// The machine's sleep: who wants to hear that it woke up. Main thread only; each
// observer is told through the main queue.
class SystemPower {
public:
    virtual ~SystemPower() = default;

    // `handler` runs each time the machine has woken from sleep, until the token goes.
    [[nodiscard]] Cancellable observeWake(std::function<void()> handler);

protected:
    // The machine woke: tells every observer.
    void postDidWake();

private:
    struct Observers {
        std::map<quint64, std::function<void()>> handlers;
        quint64 next = 0;
    };
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

// The wake notification of the installed platform, when it has one; an empty token otherwise.
[[nodiscard]] Cancellable observeSystemWake(std::function<void()> handler);

} // namespace palvo
