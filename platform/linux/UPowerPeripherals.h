#pragma once

#include "platform/PowerPeripherals.h"

#include <QVariantMap>

#include <optional>

namespace palvo {

// Peripheral batteries from UPower on the system bus. Without UPower (or without a
// system bus) there are none.
class UPowerPeripherals final : public PowerPeripherals {
public:
    QList<PeripheralBattery> peripherals() override;

    // One device's properties as UPower gives them; absent when it is no peripheral battery.
    static std::optional<PeripheralBattery> fromProperties(const QVariantMap& properties);
};

} // namespace palvo
