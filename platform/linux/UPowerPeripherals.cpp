/*
 * Turns what UPower reports over D-Bus into a list of battery-powered peripherals. The listing
 * method asks the service for its device paths, fetches the properties of each path with a second
 * blocking call, and passes the map to a static filter that either builds a record or rejects the
 * device. No state is kept between calls, so each listing is a fresh snapshot. Failure to reach
 * the service gives an empty list, while failure on one device loses only that device.
 */
#include "platform/linux/UPowerPeripherals.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>

namespace palvo {

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
// A stuck power upowerService must not hold up the dock.
constexpr int callTimeoutMilliseconds = 500;

// UPower's device types.
enum UPowerType : uint { battery = 2, ups = 3, mouse = 5, keyboard = 6, pda = 7, phone = 8, tablet = 12, headset = 17, headphones = 18, touchpad = 19 };

} // namespace

std::optional<PeripheralBattery> UPowerPeripherals::fromProperties(const QVariantMap& properties)
{
    // The machine's own batteries come from the kernel's power supplies.
    if (properties.value(QStringLiteral("PowerSupply")).toBool())
        return std::nullopt;
    // A device that does not report IsPresent at all counts as present; only an explicit false
    // drops it.
    if (properties.contains(QStringLiteral("IsPresent")) && !properties.value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    const uint type = properties.value(QStringLiteral("Type")).toUInt();
    // A missing or non-numeric Type reads as 0 through toUInt, so such a device is rejected here
    // too and never reaches the default case below.
    if (type == battery || type == ups || type == 0 || type == 1)
        return std::nullopt;
    // Without `ok`, a missing percentage would convert to 0 and show up as an empty battery.
    bool ok = false;
    const double percentage = properties.value(QStringLiteral("Percentage")).toDouble(&ok);
    if (!ok || !std::isfinite(percentage))
        return std::nullopt;
    PeripheralBattery device;
    device.nativePath = properties.value(QStringLiteral("NativePath")).toString();
    device.model = properties.value(QStringLiteral("Model")).toString();
    device.serial = properties.value(QStringLiteral("Serial")).toString();
    device.percentage = percentage;
    switch (type) {
    case mouse:
    case touchpad:
        device.kind = PeripheralBattery::Kind::mouse;
        break;
    case keyboard:
        device.kind = PeripheralBattery::Kind::keyboard;
        break;
    case headset:
    case headphones:
        device.kind = PeripheralBattery::Kind::headphones;
        break;
    case tablet:
        device.kind = PeripheralBattery::Kind::tablet;
        break;
    case pda:
    case phone:
        device.kind = PeripheralBattery::Kind::phone;
        break;
    default:
        device.kind = PeripheralBattery::Kind::other;
    }
    // At least one of the three must be set, or nothing would tell this device from another.
    if (device.nativePath.isEmpty() && device.serial.isEmpty() && device.model.isEmpty())
        return std::nullopt;
    return device;
}

QList<PeripheralBattery> UPowerPeripherals::peripherals()
{
    QList<PeripheralBattery> devices;
    QDBusConnection bus = QDBusConnection::systemBus();
    // An invalid reply from the bus yields false from value(), so it is handled like an absent
    // service.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(upowerService).value())
        return devices;
    const QDBusMessage list = bus.call(QDBusMessage::createMethodCall(upowerService, QStringLiteral("/org/freedesktop/UPower"), upowerService, QStringLiteral("EnumerateDevices")),
        QDBus::Block, callTimeoutMilliseconds);
    if (list.type() != QDBusMessage::ReplyMessage || list.arguments().isEmpty())
        return devices;
    QList<QDBusObjectPath> paths;
    // Qt leaves an array of object paths packed in a QDBusArgument, so it has to be streamed out
    // into the typed list.
    list.arguments().first().value<QDBusArgument>() >> paths;
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        QDBusMessage call = QDBusMessage::createMethodCall(upowerService, path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << QStringLiteral("org.freedesktop.UPower.Device");
        const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMilliseconds);
        // A device can disappear between the enumeration and this call; the others are still worth
        // listing.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        QVariantMap properties;
        reply.arguments().first().value<QDBusArgument>() >> properties;
        if (auto device = fromProperties(properties))
            devices.append(*device);
    }
    return devices;
}

} // namespace palvo
