#pragma once

#include "foundation/Cancellable.h"
#include "foundation/ObservationBridge.h"
#include "foundation/Published.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace palvo {

// Lets a view model re-emit a Qt change signal when a tracked or published value it
// exposes changes, so QML bindings re-read it:
//
//   bridgeTrackedChanges(this, [this] { prefs.tileSize(); }, [this] { emit tileSizeChanged(); })
//     .storeIn(cancellables_);
//
// `read` touches the tracked values (its reads are what is observed); `notify` runs
// after each later change, on the main thread, never for the first read.
[[nodiscard]] Cancellable bridgeTrackedChanges(QObject* receiver, std::function<void()> read, std::function<void()> notify);

// The same for a publisher: `notify` runs on the main thread for every value after the
// current one, once the new value is stored.
template <class T>
[[nodiscard]] Cancellable bridgePublishedChanges(QObject* receiver, const Publisher<T>& publisher, std::function<void()> notify)
{
    QPointer<QObject> guard(receiver);
    return publisher.dropFirst().receiveOnMain().sink([guard, notify = std::move(notify)](const T&) {
        if (guard)
            notify();
    });
}

} // namespace palvo
