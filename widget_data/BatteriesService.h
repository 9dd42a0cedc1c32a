#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/PowerPeripherals.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// One charge level of a device.
struct BatteryLevelSnapshot {
    enum class Component { main, left, right, caseBattery };

    Component component = Component::main;
    int percentage = 0;

    bool operator==(const BatteryLevelSnapshot&) const = default;
};

QString rawValue(BatteryLevelSnapshot::Component component);
std::optional<BatteryLevelSnapshot::Component> batteryComponentFromRawValue(const QString& raw);

// One battery-powered device: the computer's own battery or an accessory.
struct BatteryDeviceSnapshot {
    // Devices are listed in this order of kinds.
    enum class Kind { mac, keyboard, trackpad, mouse, headphones, accessory };

    QString id;
    QString name;
    Kind kind = Kind::accessory;
    std::optional<QString> transport;
    bool isCharging = false;
    QList<BatteryLevelSnapshot> levels;
    std::optional<QString> powerStateDescription;

    // The smallest level; absent without levels.
    std::optional<int> lowestPercentage() const;
    // The main level, else the mean of all levels rounded half away from zero.
    std::optional<int> displayPercentage() const;

    bool operator==(const BatteryDeviceSnapshot&) const = default;
};

QString rawValue(BatteryDeviceSnapshot::Kind kind);
std::optional<BatteryDeviceSnapshot::Kind> batteryKindFromRawValue(const QString& raw);

// The devices of one refresh, in the device order; never empty.
struct BatteriesSnapshot {
    QList<BatteryDeviceSnapshot> devices;
    bool operator==(const BatteriesSnapshot&) const = default;
};

namespace batteries {
// "45m", "1h 5m", "2h".
QString durationText(int minutes);
// The short power-state text of the computer's battery; times in minutes, absent or
// not above 0 when unknown.
std::optional<QString> powerStateDescription(bool isCharging, const std::optional<QString>& state,
    std::optional<int> minutesToEmpty, std::optional<int> minutesToFull);
// The kind a device's name suggests.
BatteryDeviceSnapshot::Kind kindForName(const QString& name);
// Whether a comes before b in the device order.
bool comesBefore(const BatteryDeviceSnapshot& a, const BatteryDeviceSnapshot& b);
// Every battery below a root folder that holds sys/class/power_supply ("/" on a live
// system), in the device order.
QList<BatteryDeviceSnapshot> readDevices(const QString& root);
// A peripheral the desktop's power service reports; absent when it has no usable level.
std::optional<BatteryDeviceSnapshot> peripheralDevice(const PeripheralBattery& peripheral);
// Adds the power service's peripherals that the kernel's list lacks; keeps the order.
void mergePeripherals(QList<BatteryDeviceSnapshot>& devices, const QList<PeripheralBattery>& peripherals);
} // namespace batteries

// The charge of the computer's battery and of connected accessories, refreshed every
// 60 s. Main thread only.
class BatteriesService {
    PALVO_SHARED_INSTANCE(BatteriesService)

public:
    static constexpr double refreshInterval = 60.0;

    // Absent before the first refresh and when the last one found no device.
    const Published<std::optional<BatteriesSnapshot>>& snapshot() const { return snapshot_; }
    const Published<bool>& isLoading() const { return isLoading_; }
    std::optional<QDateTime> lastRefreshDate() const { return lastRefreshDate_; }

    // Reads every battery and publishes the result before it returns.
    void refresh();

    // Opens the desktop's power settings.
    void openBatterySettings();
    // Whether `openBatterySettings` finds anything to open: a power settings app, or the
    // desktop's settings app.
    bool canOpenBatterySettings() const;

    // The folder the reader looks in; "/" unless a test points it at a fixture tree.
    void setRootFolder(const QString& root) { root_ = root; }

private:
    BatteriesService();

    QString root_ = QStringLiteral("/");
    Published<std::optional<BatteriesSnapshot>> snapshot_;
    Published<bool> isLoading_ { false };
    std::optional<QDateTime> lastRefreshDate_;
    Cancellable timer_;
    Cancellable wake_;
};

} // namespace palvo
