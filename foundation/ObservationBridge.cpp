#include "foundation/ObservationBridge.h"

#include "foundation/Observation.h"
#include "foundation/RunLoop.h"

#include <memory>

namespace palvo {

namespace {

struct ObserveBridgeState {
    bool isCancelled = false;
};
using Body = std::function<void()>;

// The loop's state and body may be released by a change on another thread; their
// destruction always happens on the main thread.
template <class T>
std::shared_ptr<T> makeMainThreadOwned(T* object)
{
    return std::shared_ptr<T>(object, [](T* doomed) {
        if (!RunLoop::isInstalled() || isMainThread())
            delete doomed;
        else
            postToMain([doomed] { delete doomed; });
    });
}

void track(const std::shared_ptr<ObserveBridgeState>& state, const std::shared_ptr<Body>& body);

void rerun(const std::shared_ptr<ObserveBridgeState>& state, const std::shared_ptr<Body>& body)
{
    if (state->isCancelled)
        return;
    track(state, body);
}

void track(const std::shared_ptr<ObserveBridgeState>& state, const std::shared_ptr<Body>& body)
{
    withObservationTracking([&body] { (*body)(); },
        [state, body] {
            // Never runs the body inside the change: the re-run is its own main-thread job.
            postToMain([state, body] { rerun(state, body); });
        });
}

} // namespace

Cancellable ObservationBridge::observe(std::function<void()> body)
{
    auto state = makeMainThreadOwned(new ObserveBridgeState);
    auto sharedBody = makeMainThreadOwned(new Body(std::move(body)));
    track(state, sharedBody);
    return Cancellable([state] { state->isCancelled = true; });
}

} // namespace palvo
