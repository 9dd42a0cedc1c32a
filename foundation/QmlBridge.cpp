/*
 * Runs the read closure under observation and calls the notify closure on each run after the
 * first.
 */
#include "foundation/QmlBridge.h"

#include <memory>

namespace palvo {

Cancellable bridgeTrackedChanges(QObject* receiver, std::function<void()> read, std::function<void()> notify)
{
    QPointer<QObject> guard(receiver);
    // Held on the heap so that copies of the closure share one flag.
    auto firstRun = std::make_shared<bool>(true);
    return ObservationBridge::observe([guard, firstRun, read = std::move(read), notify = std::move(notify)] {
        if (!guard)
            return; // reads nothing: the loop ends
        read();
        if (std::exchange(*firstRun, false))
            return;
        notify();
    });
}

} // namespace palvo
