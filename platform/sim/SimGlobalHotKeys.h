#pragma once

#include "platform/GlobalHotKeys.h"

#include <QList>

#include <memory>
#include <utility>

namespace palvo {

// The simulated desktop's hot keys: registrations are recorded, tests press them, and
// a combination can be made to be refused (as when another program holds it). One
// combination has at most one registration, as on a real desktop.
class SimGlobalHotKeys final : public GlobalHotKeys {
public:
    using Combination = std::pair<std::uint16_t, std::uint32_t>; // key code, modifiers

    Cancellable registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::function<void()> pressed) override;

    // The registered combinations, in the order they were registered.
    QList<Combination> registered() const;
    // Presses a combination: its registration's handler runs from the main queue.
    // False when nothing is registered for it.
    bool press(std::uint16_t keyCode, std::uint32_t modifiers);
    // Further registrations of the combination are refused.
    void refuse(std::uint16_t keyCode, std::uint32_t modifiers) { refused_.append({ keyCode, modifiers }); }
    // How many registrations were ever made (refused ones not counted).
    int registrationCount() const { return registrationCount_; }

private:
    struct Registration {
        Combination combination;
        std::shared_ptr<std::function<void()>> pressed;
    };
    std::shared_ptr<QList<Registration>> registrations_ = std::make_shared<QList<Registration>>();
    QList<Combination> refused_;
    int registrationCount_ = 0;
};

} // namespace palvo
