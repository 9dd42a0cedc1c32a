/*
 * Follows battery levels of attached devices from power service properties to the snapshot the
 * widget data service publishes. Property maps are first turned into peripheral records, or into
 * nothing when a record does not qualify. Those records are then merged into a list of already
 * known devices. The last test runs both through the shared service, with a peripheral source
 * installed on the platform before the refresh that reads it.
 */
#include "widget_data/BatteriesService.h"

#include "platform/Platform.h"
#include "platform/linux/UPowerPeripherals.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Answers with whatever the list holds at the time of the call, so a test can change it between
// two refreshes.
class FixedPeripherals final : public PowerPeripherals {
public:
    QList<PeripheralBattery> list;
    QList<PeripheralBattery> peripherals() override { return list; }
};

TEST(BatteryPeripherals, PowerServiceProperties)
{
    // Recorded UPower device properties.
    const struct {
        const char* label;
        QVariantMap properties;
        std::optional<PeripheralBattery> device;
    } cases[] = {
        { "mouse", { { "Type", 5u }, { "PowerSupply", false }, { "Percentage", 42.0 }, { "Model", "MX Mouse" }, { "NativePath", "hidpp_battery_0" } },
            PeripheralBattery { "hidpp_battery_0", "MX Mouse", "", PeripheralBattery::Kind::mouse, 42 } },
        { "headset over bluetooth", { { "Type", 17u }, { "Percentage", 70.0 }, { "NativePath", "/org/bluez/hci0/dev_00_11" }, { "Serial", "00:11" } },
            PeripheralBattery { "/org/bluez/hci0/dev_00_11", "", "00:11", PeripheralBattery::Kind::headphones, 70 } },
        { "the laptop's battery", { { "Type", 2u }, { "PowerSupply", true }, { "Percentage", 80.0 }, { "NativePath", "BAT0" } }, std::nullopt },
        { "line power", { { "Type", 1u }, { "NativePath", "AC" }, { "Percentage", 0.0 } }, std::nullopt },
        { "not present", { { "Type", 6u }, { "IsPresent", false }, { "Percentage", 10.0 }, { "NativePath", "kbd" } }, std::nullopt },
        { "no level", { { "Type", 6u }, { "NativePath", "kbd" } }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UPowerPeripherals::fromProperties(c.properties), c.device) << c.label;
}

TEST(BatteryPeripherals, MergedWithoutDuplicatesInOrder)
{
    QList<BatteryDeviceSnapshot> devices;
    BatteryDeviceSnapshot keyboard;
    // The id is the accessory prefix plus the native path of the first peripheral merged below.
    // That match makes it a duplicate, even though the levels differ (50 here, 49 there).
    keyboard.id = "battery-accessory-address-hidpp_battery_1";
    keyboard.name = "Keys";
    keyboard.kind = BatteryDeviceSnapshot::Kind::keyboard;
    keyboard.levels = { { BatteryLevelSnapshot::Component::main, 50 } };
    devices << keyboard;
    // The second entry has no name, so its kind supplies one, and its id takes just the last part
    // of the path, dev_00_11. The third has no path, so its id comes from the serial. Levels are
    // rounded and capped: 70.6 becomes 71 and 140 becomes 100.
    batteries::mergePeripherals(devices,
        {
            { "hidpp_battery_1", "Keys", "", PeripheralBattery::Kind::keyboard, 49 }, // the kernel already lists it
            { "/org/bluez/hci0/dev_00_11", "", "", PeripheralBattery::Kind::headphones, 70.6 },
            { "", "Pen", "S1", PeripheralBattery::Kind::tablet, 140 },
        });
    // Stops the test on a wrong count, since the lines below index three entries.
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0].id, keyboard.id);
    EXPECT_EQ(devices[0].levels[0].percentage, 50);
    EXPECT_EQ(devices[1].id, "battery-accessory-address-dev_00_11");
    EXPECT_EQ(devices[1].name, "Headphones");
    EXPECT_EQ(devices[1].kind, BatteryDeviceSnapshot::Kind::headphones);
    EXPECT_EQ(devices[1].levels[0].percentage, 71);
    EXPECT_EQ(devices[2].id, "battery-accessory-serial-S1");
    EXPECT_EQ(devices[2].kind, BatteryDeviceSnapshot::Kind::accessory);
    EXPECT_EQ(devices[2].levels[0].percentage, 100);
}

TEST(BatteryPeripherals, ServiceReadsThePowerServiceAndOpensSettings)
{
    auto desktop = SimDesktopBuilder().install();
    auto fixed = std::make_shared<FixedPeripherals>();
    fixed->list = { { "hidpp_battery_0", "MX Mouse", "", PeripheralBattery::Kind::mouse, 42 } };
    Platform::install<PowerPeripherals>(fixed);
    auto& service = BatteriesService::shared();
    service.setRootFolder(test::temporaryFolder()); // no kernel batteries at all
    service.refresh();
    ASSERT_TRUE(service.snapshot().get());
    EXPECT_EQ(service.snapshot().get()->devices.value(0).name, "MX Mouse");

    // The platform shares this object with the test, so clearing the list is enough and nothing
    // has to be installed again.
    fixed->list.clear();
    service.refresh();
    EXPECT_FALSE(service.snapshot().get()); // none: absent, cleanly

    service.openBatterySettings();
    test::runUntilIdle();
    // The filter keeps requests containing this text, so others may be present, but this one must
    // have been made exactly once.
    EXPECT_TRUE(desktop->requests().filter("x-apple.systempreferences:com.apple.preference.battery").size() == 1) << desktop->requests().join('\n').toStdString();
}

} // namespace
