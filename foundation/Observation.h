#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace palvo {

// Read-tracked properties. An object whose property reads are tracked owns one
// ObservationRegistrar; each property has an id handed out by the registrar.
//
// `withObservationTracking(apply, onChange)` runs `apply` on the calling thread,
// records every tracked read made while it runs (reads inside computed getters and
// nested tracking scopes count) and registers `onChange` for the properties read.
// The handler is called at most once: before the first of those properties changes
// (the new value is not stored yet), on the changing thread. The registration is then
// spent. It also goes away with the observed objects. A closure that reads nothing
// leaves no registration.
using PropertyID = int;

class ObservationRegistrar {
public:
    ObservationRegistrar();
    ~ObservationRegistrar();
    ObservationRegistrar(const ObservationRegistrar&) = delete;
    ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

    // A new property id for this registrar (called while an object lays out its properties).
    PropertyID makePropertyID();

    // Records a read of `property` in the current tracking scope, if any.
    void access(PropertyID property) const;
    // Announces that `property` is about to change: fires and spends every registration
    // that tracks it. Call before storing the new value.
    void willSet(PropertyID property);

    template <class Mutation>
    void withMutation(PropertyID property, Mutation&& mutation)
    {
        willSet(property);
        std::forward<Mutation>(mutation)();
    }

    // Number of armed registrations (for tests and diagnostics).
    int armedRegistrationCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Returns true when `onChange` was registered (the closure read something).
bool withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange);

// Runs `apply` with no tracking scope: what it reads is recorded by none of the scopes
// around it. For a tracked closure that answers a change with work of its own, whose
// reads are not what it observes.
void withoutObservationTracking(const std::function<void()>& apply);

// One tracked property. Reads through get() are tracked; set() stores and notifies
// only when the value differs (NaN never equals anything, as with ordinary equality).
template <class T>
class Tracked {
public:
    explicit Tracked(ObservationRegistrar& registrar, T initial = T {})
        : registrar_(&registrar)
        , id_(registrar.makePropertyID())
        , value_(std::move(initial))
    {
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    const T& get() const
    {
        registrar_->access(id_);
        return value_;
    }
    const T& operator()() const { return get(); }
    // The value without registering a read.
    const T& peek() const { return value_; }

    // Returns true when the value changed (observers were told before the store).
    bool set(T value)
    {
        if (value_ == value)
            return false;
        registrar_->willSet(id_);
        value_ = std::move(value);
        return true;
    }
    // Stores without telling anyone (initial load).
    void setSilently(T value) { value_ = std::move(value); }

    PropertyID id() const { return id_; }
    ObservationRegistrar& registrar() const { return *registrar_; }

private:
    ObservationRegistrar* registrar_;
    PropertyID id_;
    T value_;
};

} // namespace palvo
