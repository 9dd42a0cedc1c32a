/*
 * Checks the battery code from its text and ordering helpers up to the shared service. The reading
 * tests write small supply folders under a private root, have them read as a device list and
 * compare levels, names, order and power state text. The service tests point the shared service at
 * such a root and then change the files, so a new value can reach the snapshot only through
 * another read. That read is set off by a direct refresh, the timer or a wake from sleep.
 */
#include "widget_data/BatteriesService.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>

using namespace palvo;
using palvo::test::writeFile;
using Kind = BatteryDeviceSnapshot::Kind;
using Component = BatteryLevelSnapshot::Component;

namespace {

// A fixture tree of sys/class/power_supply.
class PowerSupplies {
public:
    // Creates the supply folder even when nothing is added later, so an unused tree stands for a
    // machine that has the folder but no batteries in it.
    PowerSupplies()
        : root_(test::temporaryFolder() + QStringLiteral("/root") + QString::number(++count_))
    {
        QDir().mkpath(root_ + "/sys/class/power_supply");
    }

    const QString& root() const { return root_; }

    // Writes one file per map entry, ending in a newline as the kernel's own files do, so the
    // reader has to cope with it. A second call with the same name replaces the given files and
    // leaves the others, which the sleep test uses to change a capacity alone.
    void add(const QString& name, const std::map<QString, QByteArray>& files)
    {
        for (const auto& [file, contents] : files)
            writeFile(root_ + "/sys/class/power_supply/" + name + "/" + file, contents + "\n");
    }

private:
    // Shared by all instances, so two trees made under the same temporary folder still get
    // different roots.
    static inline int count_ = 0;
    QString root_;
};

BatteryDeviceSnapshot device(QString name, Kind kind, QList<BatteryLevelSnapshot> levels)
{
    BatteryDeviceSnapshot device;
    // The id must be copied before the next line moves the name away, or it could end up empty.
    device.id = name;
    device.name = std::move(name);
    device.kind = kind;
    device.levels = std::move(levels);
    return device;
}

TEST(BatteryTexts, PowerStateDescription)
{
    // Charging is decided first, then external power, then the time to empty. So 90 minutes to
    // empty is ignored on "AC Power", and 125 minutes gives "2h 5m remaining" even without a
    // state. An estimate of 0 or -1 counts as none and leaves the plain text. A zero part is
    // dropped: 45 has no hours and 120 no minutes. With nothing known there is no text at all.
    const struct {
        bool charging;
        std::optional<QString> state;
        std::optional<int> toEmpty;
        std::optional<int> toFull;
        std::optional<QString> text;
    } cases[] = {
        { true, std::nullopt, std::nullopt, 65, QString::fromUtf8("Charging \u2022 1h 5m until full") },
        { true, "AC Power", std::nullopt, -1, "Charging" },
        { false, "AC Power", 90, std::nullopt, "On power" },
        { false, "Battery Power", 0, std::nullopt, "On battery" },
        { false, std::nullopt, 125, std::nullopt, "2h 5m remaining" },
        { false, "Battery Power", 45, std::nullopt, "45m remaining" },
        { false, "Battery Power", 120, std::nullopt, "2h remaining" },
        { false, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(batteries::powerStateDescription(c.charging, c.state, c.toEmpty, c.toFull), c.text)
            << c.text.value_or("(none)").toStdString();
}

TEST(BatteryDevices, DerivedPercentagesKindsAndRawValues)
{
    // Without a main level the shown value is the average of the parts: 80 + 60 + 95 = 235, and a
    // third of that is 78.3, so 78.
    const auto headphones = device("Buds", Kind::headphones, { { Component::left, 80 }, { Component::right, 60 }, { Component::caseBattery, 95 } });
    EXPECT_EQ(headphones.displayPercentage(), 78);
    EXPECT_EQ(headphones.lowestPercentage(), 60);
    // A main level is shown as it is, not averaged with the others (that would give 25). The
    // lowest value still looks at all parts, hence 10.
    const auto mixed = device("Pad", Kind::accessory, { { Component::left, 10 }, { Component::main, 40 } });
    EXPECT_EQ(mixed.displayPercentage(), 40);
    EXPECT_EQ(mixed.lowestPercentage(), 10);
    // 45 and 50: 47.5 rounds away from zero.
    EXPECT_EQ(device("x", Kind::accessory, { { Component::left, 45 }, { Component::right, 50 } }).displayPercentage(), 48);
    // No levels gives an absent percentage, not 0, so an unknown battery is not mistaken for a
    // flat one.
    EXPECT_FALSE(device("x", Kind::accessory, {}).displayPercentage());

    // "Keyboard Mouse" contains two known words and must come out as a keyboard, so the order in
    // which the words are tried matters. A touchpad counts as a trackpad, and a name with no known
    // word falls back to accessory.
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = { { "Desk Keyboard", Kind::keyboard }, { "Keyboard Mouse", Kind::keyboard }, { "Magic TrackPad", Kind::trackpad },
        { "Laptop Touchpad", Kind::trackpad }, { "MX Mouse", Kind::mouse }, { "Beats Solo", Kind::headphones },
        { "Game Controller", Kind::accessory } };
    for (const auto& k : kinds)
        EXPECT_EQ(batteries::kindForName(k.name), k.kind) << k.name;

    // Raw values must match exactly, including case. A near miss gives an absent value instead of
    // a default kind or component.
    EXPECT_EQ(batteryKindFromRawValue("headphones"), Kind::headphones);
    EXPECT_FALSE(batteryKindFromRawValue("Headphones"));
    EXPECT_EQ(batteryComponentFromRawValue("caseBattery"), Component::caseBattery);
    EXPECT_FALSE(batteryComponentFromRawValue("case"));
}

TEST(BatteryDevices, DeviceOrder)
{
    // Kind outranks level: the keyboard at 90 comes before the mouse at 10, and the Mac at 100
    // before both. Within a kind the lowest level comes first, and equal levels go by name, so the
    // two mice at 40 swap places from their input order. A device without levels goes last in its
    // kind.
    QList<BatteryDeviceSnapshot> devices {
        device("b mouse", Kind::mouse, { { Component::main, 40 } }),
        device("Mouse Low", Kind::mouse, { { Component::main, 10 } }),
        device("Keyboard", Kind::keyboard, { { Component::main, 90 } }),
        device("A Mouse", Kind::mouse, { { Component::main, 40 } }),
        device("Empty", Kind::mouse, {}),
        device("Mac", Kind::mac, { { Component::main, 100 } }),
    };
    std::stable_sort(devices.begin(), devices.end(), batteries::comesBefore);
    QStringList names;
    for (const auto& d : devices)
        names << d.name;
    EXPECT_EQ(names, (QStringList { "Mac", "Keyboard", "Mouse Low", "A Mouse", "b mouse", "Empty" }));
}

TEST(BatteryReading, InternalBatteryRules)
{
    // An energy or charge pair is preferred: 50 of 80 is 62.5, rounded to 63. A zero maximum
    // cannot be divided by, so capacity is used instead. Kernel times are in seconds, so 3900 is
    // 65 minutes. Without one, the time is energy over rate: 25 / 12 hours is 125 minutes. Minutes
    // are cut, not rounded, as the last row shows: about 58.5 gives 58. The capacity 4294967296 is
    // 2 to the power 32, which would turn into 0 if cut to 32 bits.
    const struct {
        const char* label;
        std::map<QString, QByteArray> files;
        std::optional<int> percentage; // absent: passed over
        std::optional<QString> description;
    } cases[] = {
        { "energy pair, rounded away from zero", { { "type", "Battery" }, { "energy_now", "50" }, { "energy_full", "80" }, { "status", "Discharging" } }, 63, "On battery" },
        { "no present file is used", { { "type", "Battery" }, { "capacity", "42" } }, 42, std::nullopt },
        { "not present", { { "type", "Battery" }, { "present", "0" }, { "capacity", "42" } }, std::nullopt, std::nullopt },
        { "zero maximum falls back to capacity", { { "type", "Battery" }, { "charge_now", "5" }, { "charge_full", "0" }, { "capacity", "77" } }, 77, std::nullopt },
        { "no level at all", { { "type", "Battery" }, { "energy_full", "0" }, { "energy_now", "0" } }, std::nullopt, std::nullopt },
        { "charging with the kernel's estimate", { { "type", "Battery" }, { "capacity", "30" }, { "status", "Charging" }, { "time_to_full_now", "3900" } }, 30,
            QString::fromUtf8("Charging \u2022 1h 5m until full") },
        { "discharging from the rate", { { "type", "Battery" }, { "energy_now", "25000000" }, { "energy_full", "50000000" }, { "power_now", "12000000" }, { "status", "Discharging" } }, 50,
            "2h 5m remaining" },
        { "full counts as on power", { { "type", "Battery" }, { "capacity", "100" }, { "status", "Full" } }, 100, "On power" },
        // Numbers no battery reports are no level and no time (their conversion to a
        // count was undefined): a charge of ten billion times its maximum, a capacity
        // beyond any count, times of thousands of years; the most negative rate is as
        // large as any other.
        { "a charge beyond any count", { { "type", "Battery" }, { "energy_now", "9000000000000000000" }, { "energy_full", "1" } }, std::nullopt,
            std::nullopt },
        { "a capacity beyond any count", { { "type", "Battery" }, { "capacity", "4294967296" } }, std::nullopt, std::nullopt },
        { "an estimate beyond any count", { { "type", "Battery" }, { "capacity", "50" }, { "status", "Discharging" }, { "time_to_empty_now", "9000000000000000000" } },
            50, "On battery" },
        { "a rate that drains for ages", { { "type", "Battery" }, { "energy_now", "9000000000000000000" }, { "energy_full", "9000000000000000000" },
            { "power_now", "1" }, { "status", "Discharging" } }, 100, "On battery" },
        { "the most negative rate drains at its size", { { "type", "Battery" }, { "energy_now", "9000000000000000000" },
            { "energy_full", "9000000000000000000" }, { "power_now", "-9223372036854775808" }, { "status", "Discharging" } }, 100, "58m remaining" },
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps files of an earlier case, such as a status or a rate,
        // from leaking into this one.
        PowerSupplies tree;
        tree.add("BAT0", c.files);
        const auto devices = batteries::readDevices(tree.root());
        // A battery without a usable level must leave the list entirely, not appear in it with no
        // levels. There is then nothing to index, so the remaining checks are skipped.
        if (!c.percentage) {
            EXPECT_TRUE(devices.isEmpty()) << c.label;
            continue;
        }
        ASSERT_EQ(devices.size(), 1) << c.label;
        EXPECT_EQ(devices[0].id, "internal-battery");
        EXPECT_EQ(devices[0].kind, Kind::mac);
        EXPECT_EQ(devices[0].levels, (QList<BatteryLevelSnapshot> { { Component::main, *c.percentage } })) << c.label;
        EXPECT_EQ(devices[0].powerStateDescription, c.description) << c.label;
    }
}

TEST(BatteryReading, AccessoriesMainsAndOrder)
{
    // Seven supplies give four devices. The mains supply only affects the power text, BAT1 gives
    // way to BAT0, and the last accessory has a level in words but no number.
    PowerSupplies tree;
    tree.add("AC", { { "type", "Mains" }, { "online", "1" } });
    // Added before BAT0 so that the expected choice cannot come from the order of creation. A
    // System scope and no scope both mark a candidate for the internal battery.
    tree.add("BAT1", { { "type", "Battery" }, { "scope", "System" }, { "capacity", "15" }, { "status", "Discharging" } });
    tree.add("BAT0", { { "type", "Battery" }, { "capacity", "88" }, { "status", "Discharging" } });
    // This level and the next lie outside 0 to 100 and are clamped to 100 and 0, not rejected. The
    // spaces around the model name must be trimmed.
    tree.add("hid-aa:bb-battery", { { "type", "Battery" }, { "scope", "Device" }, { "capacity", "120" }, { "model_name", "  MX Mouse  " } });
    tree.add("hid-cc:dd-battery", { { "type", "Battery" }, { "scope", "Device" }, { "capacity", "-5" }, { "model_name", "Desk Keyboard" } });
    tree.add("hid-kbd-battery", { { "type", "Battery" }, { "scope", "Device" }, { "capacity", "50" } });
    tree.add("hid-ee-battery", { { "type", "Battery" }, { "scope", "Device" }, { "capacity_level", "Normal" } });

    const auto devices = batteries::readDevices(tree.root());
    ASSERT_EQ(devices.size(), 4);
    // The first system battery by name; the mains supply is online.
    EXPECT_EQ(devices[0].id, "internal-battery");
    EXPECT_EQ(devices[0].levels[0].percentage, 88);
    // The battery itself says it is discharging, but the online mains supply decides the text.
    EXPECT_EQ(devices[0].powerStateDescription, "On power");
    // The two keyboards are ordered by level, 0 before 50, and both precede the mouse.
    EXPECT_EQ(devices[1].name, "Desk Keyboard");
    EXPECT_EQ(devices[1].levels[0].percentage, 0);
    EXPECT_EQ(devices[1].id, "battery-accessory-address-hid-cc:dd-battery");
    EXPECT_EQ(devices[2].name, "Keyboard"); // fallback name from the supply's name
    EXPECT_EQ(devices[2].kind, Kind::keyboard);
    EXPECT_EQ(devices[3].name, "MX Mouse");
    EXPECT_EQ(devices[3].kind, Kind::mouse);
    EXPECT_EQ(devices[3].levels[0].percentage, 100);
    // An accessory without a status file is not charging and gets no power text, even while the
    // mains supply is online.
    EXPECT_FALSE(devices[3].isCharging);
    EXPECT_FALSE(devices[3].powerStateDescription);
}

TEST(BatteriesServiceTest, RefreshPublishesAndAMachineWithoutBatteriesShowsNone)
{
    PowerSupplies tree;
    auto& service = BatteriesService::shared();
    // The service is shared, so the root must be set before the first refresh or it would read
    // whichever root it had before.
    service.setRootFolder(tree.root());
    std::vector<std::optional<BatteriesSnapshot>> seen;
    // The sink receives the current value at once, which is the first entry in the count below.
    // The subscription is held in a variable so that it stays alive until the end of the test.
    auto subscription = service.snapshot().sink([&](const auto& snapshot) { seen.push_back(snapshot); });

    service.refresh();
    // Finding no battery is a completed refresh, not a failure: the snapshot is absent, yet the
    // date is set and loading has ended.
    EXPECT_FALSE(service.snapshot().get());
    EXPECT_TRUE(service.lastRefreshDate());
    EXPECT_FALSE(service.isLoading().get());

    // The 60 s timer picks up a battery that appeared.
    tree.add("BAT0", { { "type", "Battery" }, { "capacity", "64" } });
    test::advance(BatteriesService::refreshInterval);
    ASSERT_TRUE(service.snapshot().get());
    EXPECT_EQ(service.snapshot().get()->devices[0].levels[0].percentage, 64);
    EXPECT_EQ(seen.size(), 3u); // the initial value, the empty refresh, the timer's
}

TEST(BatteriesServiceTest, WakingFromSleepRefreshesAtOnce)
{
    auto desktop = SimDesktopBuilder().install();
    PowerSupplies tree;
    auto& service = BatteriesService::shared();
    service.setRootFolder(tree.root());
    tree.add("BAT0", { { "type", "Battery" }, { "capacity", "80" } });
    service.refresh();
    // The machine slept: the battery drained meanwhile, and no timer tick came yet.
    tree.add("BAT0", { { "capacity", "31" } });
    // No refresh is called after this, so the value 31 can only come from the service reacting to
    // the wake.
    desktop->systemPower().wake();
    test::runUntilIdle();
    ASSERT_TRUE(service.snapshot().get());
    EXPECT_EQ(service.snapshot().get()->devices[0].levels[0].percentage, 31);
}

} // namespace
