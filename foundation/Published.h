#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace palvo {

template <class T>
using Sink = std::function<void(const T&)>;

namespace published_detail {

template <class T>
struct Subscriber {
    Sink<T> sink;
    std::atomic<bool> active { true };
};

// The subscriber list shared by subjects and published values. Sending delivers to a
// snapshot of the subscribers, skipping any cancelled meanwhile, so a subscriber may
// cancel itself or others while it is being told.
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    Cancellable subscribe(Sink<T> sink)
    {
        auto subscriber = std::make_shared<Subscriber<T>>();
        subscriber->sink = std::move(sink);
        {
            std::lock_guard lock(mutex_);
            subscribers_.push_back(subscriber);
        }
        std::weak_ptr<Subscriber<T>> weakSubscriber = subscriber;
        std::weak_ptr<SubjectCore> weakCore = this->weak_from_this();
        return Cancellable([weakCore, weakSubscriber] {
            auto subscriber = weakSubscriber.lock();
            if (!subscriber)
                return;
            subscriber->active = false;
            if (auto core = weakCore.lock())
                core->remove(subscriber);
        });
    }

    void send(const T& value)
    {
        std::vector<std::shared_ptr<Subscriber<T>>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = subscribers_;
        }
        for (auto& subscriber : snapshot)
            if (subscriber->active)
                subscriber->sink(value);
    }

    std::size_t subscriberCount() const
    {
        std::lock_guard lock(mutex_);
        return subscribers_.size();
    }

    static std::shared_ptr<SubjectCore> make()
    {
        return std::shared_ptr<SubjectCore>(new SubjectCore);
    }

private:
    SubjectCore() = default;
    void remove(const std::shared_ptr<Subscriber<T>>& subscriber)
    {
        std::lock_guard lock(mutex_);
        std::erase(subscribers_, subscriber);
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Subscriber<T>>> subscribers_;
};

} // namespace published_detail

// A stream of values that can be subscribed to. Publishers are cheap handles; each
// `sink` makes an independent subscription whose token ends it.
template <class T>
class Publisher {
public:
    using Value = T;
    using SubscribeFn = std::function<Cancellable(Sink<T>)>;

    Publisher() = default; // never emits
    explicit Publisher(SubscribeFn subscribe)
        : subscribe_(std::move(subscribe))
    {
    }

    [[nodiscard]] Cancellable sink(Sink<T> sink) const
    {
        if (!subscribe_)
            return {};
        return subscribe_(std::move(sink));
    }

    // Skips values equal to the last one delivered to this subscription.
    template <class Equal = std::equal_to<T>>
    Publisher<T> removeDuplicates(Equal equal = {}) const
    {
        auto upstream = *this;
        return Publisher<T>([upstream, equal](Sink<T> sink) {
            auto last = std::make_shared<std::optional<T>>();
            return upstream.sink([last, equal, sink = std::move(sink)](const T& value) {
                if (last->has_value() && equal(**last, value))
                    return;
                *last = value;
                sink(value);
            });
        });
    }

    template <class F>
    auto map(F transform) const -> Publisher<std::decay_t<std::invoke_result_t<F, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto upstream = *this;
        return Publisher<U>([upstream, transform](Sink<U> sink) {
            return upstream.sink([transform, sink = std::move(sink)](const T& value) { sink(transform(value)); });
        });
    }

    template <class Predicate>
    Publisher<T> filter(Predicate predicate) const
    {
        auto upstream = *this;
        return Publisher<T>([upstream, predicate](Sink<T> sink) {
            return upstream.sink([predicate, sink = std::move(sink)](const T& value) {
                if (predicate(value))
                    sink(value);
            });
        });
    }

    Publisher<T> dropFirst(int count = 1) const
    {
        auto upstream = *this;
        return Publisher<T>([upstream, count](Sink<T> sink) {
            auto remaining = std::make_shared<int>(count);
            return upstream.sink([remaining, sink = std::move(sink)](const T& value) {
                if (*remaining > 0) {
                    --*remaining;
                    return;
                }
                sink(value);
            });
        });
    }

    // Delivers each value as its own job on the main queue, in order, never coalesced.
    // Values still queued when the subscription is cancelled are dropped.
    Publisher<T> receiveOnMain() const
    {
        auto upstream = *this;
        return Publisher<T>([upstream](Sink<T> sink) {
            auto active = std::make_shared<std::atomic<bool>>(true);
            auto shared = std::make_shared<Sink<T>>(std::move(sink));
            auto inner = std::make_shared<Cancellable>(upstream.sink([active, shared](const T& value) {
                postToMain([active, shared, value] {
                    if (*active)
                        (*shared)(value);
                });
            }));
            return Cancellable([active, inner] {
                *active = false;
                inner->cancel();
            });
        });
    }

    // Delivers the latest value once `seconds` of the main run loop's clock have passed
    // without a newer one.
    Publisher<T> debounce(double seconds) const
    {
        auto upstream = *this;
        return Publisher<T>([upstream, seconds](Sink<T> sink) {
            struct State {
                Cancellable timer;
                bool active = true;
            };
            auto state = std::make_shared<State>();
            auto shared = std::make_shared<Sink<T>>(std::move(sink));
            auto inner = std::make_shared<Cancellable>(upstream.sink([state, shared, seconds](const T& value) {
                std::weak_ptr<State> weakState = state;
                state->timer = RunLoop::main().schedule(seconds, [weakState, shared, value] {
                    auto s = weakState.lock();
                    if (s && s->active)
                        (*shared)(value);
                });
            }));
            return Cancellable([state, inner] {
                state->active = false;
                state->timer.cancel();
                inner->cancel();
            });
        });
    }

    static Publisher<T> merge(std::vector<Publisher<T>> publishers)
    {
        return Publisher<T>([publishers](Sink<T> sink) {
            auto tokens = std::make_shared<CancellableSet>();
            for (const auto& publisher : publishers)
                tokens->insert(publisher.sink(sink));
            return Cancellable([tokens] { tokens->clear(); });
        });
    }

private:
    SubscribeFn subscribe_;
};

// A subject without a current value: subscribers receive what is sent after they subscribed.
template <class T>
class PassthroughSubject {
public:
    PassthroughSubject()
        : core_(published_detail::SubjectCore<T>::make())
    {
    }
    void send(const T& value) { core_->send(value); }
    Publisher<T> publisher() const
    {
        auto core = core_;
        return Publisher<T>([core](Sink<T> sink) { return core->subscribe(std::move(sink)); });
    }
    [[nodiscard]] Cancellable sink(Sink<T> sink) const { return core_->subscribe(std::move(sink)); }
    std::size_t subscriberCount() const { return core_->subscriberCount(); }

private:
    std::shared_ptr<published_detail::SubjectCore<T>> core_;
};

// A published property. Assigning tells every subscriber the new value *before* it is
// stored (equal or not), so a subscriber that reads the owner synchronously still sees
// the old value. A new subscriber receives the current value at once.
template <class T>
class Published {
public:
    explicit Published(T initial = T {})
        : box_(std::make_shared<Box>(std::move(initial)))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return box_->value; }
    const T& operator()() const { return box_->value; }

    void set(T value)
    {
        // A subscriber may destroy this object while it is told; the box outlives the call.
        const std::shared_ptr<Box> box = box_;
        box->core->send(value);
        box->value = std::move(value);
    }
    // Assigns only when the value differs: for owners whose subscribers hear only changes.
    bool setIfChanged(T value)
    {
        if (box_->value == value)
            return false;
        set(std::move(value));
        return true;
    }

    Publisher<T> publisher() const
    {
        auto box = box_;
        return Publisher<T>([box](Sink<T> sink) {
            T current = box->value;
            auto token = box->core->subscribe(sink);
            sink(current);
            return token;
        });
    }
    [[nodiscard]] Cancellable sink(Sink<T> sink) const { return publisher().sink(std::move(sink)); }
    std::size_t subscriberCount() const { return box_->core->subscriberCount(); }

private:
    struct Box {
        explicit Box(T initial)
            : value(std::move(initial))
            , core(published_detail::SubjectCore<T>::make())
        {
        }
        T value;
        std::shared_ptr<published_detail::SubjectCore<T>> core;
    };
    std::shared_ptr<Box> box_;
};

} // namespace palvo
