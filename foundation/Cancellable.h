#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace palvo {

// One token type for everything that can be stopped: subscriptions, timers,
// observation loops. Cancelling runs the cancel action once; a second cancel does
// nothing; destroying a token cancels it. Tokens move, never copy.
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> cancelAction) : action_(std::move(cancelAction)) {}
    Cancellable(Cancellable&& other) noexcept : action_(std::exchange(other.action_, nullptr)) {}
    Cancellable& operator=(Cancellable&& other) noexcept
    {
        if (this != &other) {
            cancel();
            action_ = std::exchange(other.action_, nullptr);
        }
        return *this;
    }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable() { cancel(); }

    void cancel()
    {
        if (auto action = std::exchange(action_, nullptr))
            action();
    }
    // True until cancelled (or for a token made empty).
    bool isActive() const { return static_cast<bool>(action_); }

    // Moves the token into an owner's set, which cancels it when the owner goes away.
    void storeIn(class CancellableSet& set) &&;

private:
    std::function<void()> action_;
};

// An owner's `cancellables`: every token it keeps, cancelled together when the set
// is cleared or destroyed (in reverse order of insertion).
class CancellableSet {
public:
    CancellableSet() = default;
    CancellableSet(CancellableSet&&) = default;
    CancellableSet& operator=(CancellableSet&& other) noexcept
    {
        if (this != &other) {
            clear();
            tokens_ = std::move(other.tokens_);
        }
        return *this;
    }
    ~CancellableSet() { clear(); }

    void insert(Cancellable token) { tokens_.push_back(std::move(token)); }
    void clear()
    {
        auto tokens = std::move(tokens_);
        tokens_.clear();
        while (!tokens.empty())
            tokens.pop_back();
    }
    std::size_t size() const { return tokens_.size(); }
    bool empty() const { return tokens_.empty(); }

private:
    std::vector<Cancellable> tokens_;
};

inline void Cancellable::storeIn(CancellableSet& set) && { set.insert(std::move(*this)); }

} // namespace palvo
