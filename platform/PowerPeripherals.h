#pragma once

#include <QList>
#include <QString>

namespace palvo {

// A battery-powered device that does not power the machine (a mouse, a keyboard, a
// headset), as the desktop's power service reports it.
struct PeripheralBattery {
    enum class Kind { mouse, keyboard, headphones, tablet, phone, other };

    QString nativePath; // the kernel's name for it, or the service's own path
    QString model;
    QString serial;
    Kind kind = Kind::other;
    double percentage = 0;

    bool operator==(const PeripheralBattery&) const = default;
};

// The desktop's power service (UPower on Linux). Main thread only; answers at once.
class PowerPeripherals {
public:
    virtual ~PowerPeripherals() = default;
    // Every peripheral battery now; empty when the service is missing.
    virtual QList<PeripheralBattery> peripherals() = 0;
};

} // namespace palvo
