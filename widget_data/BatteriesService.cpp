/*
 * Gathers battery levels from the kernel's power-supply folder and from the desktop's power
 * service, and publishes them as one sorted list. A refresh reads the kernel's tree first, then
 * adds the peripherals whose ids are not yet listed, then publishes the list, or nothing when it
 * is empty. Both sources build an accessory's id from the kernel's supply name, which is how a
 * device reported twice is recognised. A reading that fails travels as an absent optional, so a
 * device without a usable level is left out instead of showing 0 percent. The repeating timer,
 * system wake and direct callers share this one synchronous refresh.
 */
#include "widget_data/BatteriesService.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/SystemPower.h"
#include "platform/Workspace.h"
#include "widget_data/SysFiles.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace palvo {

QString rawValue(BatteryLevelSnapshot::Component component)
{
    switch (component) {
    case BatteryLevelSnapshot::Component::main:
        return QStringLiteral("main");
    case BatteryLevelSnapshot::Component::left:
        return QStringLiteral("left");
    case BatteryLevelSnapshot::Component::right:
        return QStringLiteral("right");
    case BatteryLevelSnapshot::Component::caseBattery:
        return QStringLiteral("caseBattery");
    }
    return {};
}

// Tries each component against `rawValue`, so the spellings live in one place. A new component
// must be added to this list as well, or its text would not convert back. The match is
// case-sensitive: "Main" gives nothing.
std::optional<BatteryLevelSnapshot::Component> batteryComponentFromRawValue(const QString& raw)
{
    using C = BatteryLevelSnapshot::Component;
    for (C component : { C::main, C::left, C::right, C::caseBattery })
        if (rawValue(component) == raw)
            return component;
    return std::nullopt;
}

QString rawValue(BatteryDeviceSnapshot::Kind kind)
{
    switch (kind) {
    case BatteryDeviceSnapshot::Kind::mac:
        return QStringLiteral("mac");
    case BatteryDeviceSnapshot::Kind::keyboard:
        return QStringLiteral("keyboard");
    case BatteryDeviceSnapshot::Kind::trackpad:
        return QStringLiteral("trackpad");
    case BatteryDeviceSnapshot::Kind::mouse:
        return QStringLiteral("mouse");
    case BatteryDeviceSnapshot::Kind::headphones:
        return QStringLiteral("headphones");
    case BatteryDeviceSnapshot::Kind::accessory:
        return QStringLiteral("accessory");
    }
    return {};
}

// Inverts `rawValue` by trial, as for components; a kind left out of the list would be written but
// never read back.
std::optional<BatteryDeviceSnapshot::Kind> batteryKindFromRawValue(const QString& raw)
{
    using K = BatteryDeviceSnapshot::Kind;
    for (K kind : { K::mac, K::keyboard, K::trackpad, K::mouse, K::headphones, K::accessory })
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::optional<int> BatteryDeviceSnapshot::lowestPercentage() const
{
    if (levels.isEmpty())
        return std::nullopt;
    // Starting from the first level needs the empty check above. Levels of 80, 65 and 90 give 65,
    // the number `comesBefore` sorts by.
    int lowest = levels.first().percentage;
    for (const BatteryLevelSnapshot& level : levels)
        lowest = std::min(lowest, level.percentage);
    return lowest;
}

// A main level wins wherever it stands in the list, because the loop returns on meeting it and
// drops the sum so far. Without one, left 80 and right 65 give 145 / 2 = 72.5, shown as 73.
std::optional<int> BatteryDeviceSnapshot::displayPercentage() const
{
    if (levels.isEmpty())
        return std::nullopt;
    long long sum = 0;
    for (const BatteryLevelSnapshot& level : levels) {
        if (level.component == BatteryLevelSnapshot::Component::main)
            return level.percentage;
        sum += level.percentage;
    }
    // The division is done in floating point; in integers 72.5 would become 72 before it could be
    // rounded.
    return static_cast<int>(std::round(static_cast<double>(sum) / static_cast<double>(levels.size())));
}

namespace batteries {

// 45 gives "45m", 120 gives "2h" and 125 gives "2h 5m", since the minutes are left out when the
// remainder is zero. `powerStateDescription` passes only values above 0.
QString durationText(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    QString text = QString::number(minutes / 60) + QLatin1Char('h');
    if (minutes % 60 != 0)
        text += QLatin1Char(' ') + QString::number(minutes % 60) + QLatin1Char('m');
    return text;
}

// The order of the checks sets the priority: charging beats the state, and external power beats a
// remaining time. A battery in use with 125 minutes left reads "2h 5m remaining"; with no estimate
// it reads "On battery", and with no known state either there is no text.
std::optional<QString> powerStateDescription(bool isCharging, const std::optional<QString>& state,
    std::optional<int> minutesToEmpty, std::optional<int> minutesToFull)
{
    // Zero counts as unknown because `minutesFor` cuts fractions: 30 seconds left become 0
    // minutes, and the text falls back to the plain state instead of "0m remaining".
    const auto usable = [](std::optional<int> minutes) { return minutes && *minutes > 0; };
    if (isCharging) {
        if (usable(minutesToFull))
            return QStringLiteral("Charging \u2022 ") + durationText(*minutesToFull) + QStringLiteral(" until full");
        return QStringLiteral("Charging");
    }
    if (state == QStringLiteral("AC Power"))
        return QStringLiteral("On power");
    if (usable(minutesToEmpty))
        return durationText(*minutesToEmpty) + QStringLiteral(" remaining");
    if (state == QStringLiteral("Battery Power"))
        return QStringLiteral("On battery");
    return std::nullopt;
}

// The first match wins, so a name with both "keyboard" and "touchpad" is a keyboard.
// `K::accessory` also means that the name told nothing, and `peripheralDevice` relies on that to
// try the reported kind next.
BatteryDeviceSnapshot::Kind kindForName(const QString& name)
{
    using K = BatteryDeviceSnapshot::Kind;
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("keyboard")))
        return K::keyboard;
    if (lower.contains(QLatin1String("trackpad")) || lower.contains(QLatin1String("touchpad")))
        return K::trackpad;
    if (lower.contains(QLatin1String("mouse")))
        return K::mouse;
    if (lower.contains(QLatin1String("airpods")) || lower.contains(QLatin1String("beats"))
        || lower.contains(QLatin1String("headphone")) || lower.contains(QLatin1String("headset")))
        return K::headphones;
    return K::accessory;
}

// Compares kinds by their position in the enum, so reordering the enumerators reorders the list.
// Within a kind the emptiest device comes first: a mouse at 20 precedes one at 80. Equal levels
// are settled by name without regard to case.
bool comesBefore(const BatteryDeviceSnapshot& a, const BatteryDeviceSnapshot& b)
{
    if (a.kind != b.kind)
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    const std::optional<int> lowestA = a.lowestPercentage();
    const std::optional<int> lowestB = b.lowestPercentage();
    if (lowestA == lowestB)
        return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
    // 101 lies just above a full battery, so a device without levels follows one at 100.
    return lowestA.value_or(101) < lowestB.value_or(101);
}

namespace {

// A whole number of what a battery reports; none beyond what an int holds (or not a
// number), which no battery reports and whose conversion would be undefined.
std::optional<int> asInt(double value)
{
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // to the absent result too.
    if (!(value >= double(std::numeric_limits<int>::min()) && value <= double(std::numeric_limits<int>::max())))
        return std::nullopt;
    // The cast cuts toward zero, so callers that want rounding, such as `roundedPercentage`, round
    // first.
    return static_cast<int>(value);
}

std::optional<int> roundedPercentage(double current, double maximum)
{
    return asInt(std::round(current / maximum * 100));
}

// One supply folder, whose attribute files are read from disk at each call and not kept. `name` is
// the last part of `folder` and becomes part of an accessory's id.
struct Supply {
    QString folder;
    QString name;

    std::optional<QString> text(const char* file) const { return sys_files::readText(folder + QLatin1Char('/') + QLatin1String(file)); }
    std::optional<long long> integer(const char* file) const { return sys_files::readInteger(folder + QLatin1Char('/') + QLatin1String(file)); }
};

// The charge as current ÷ maximum, from the energy or the charge pair; a maximum
// below 1 gives nothing.
std::optional<int> pairPercentage(const Supply& supply)
{
    // Both numbers must come from the same pair, as energy and charge are different units. When
    // either is missing the next pair is tried. 30 of 50 gives 60.
    for (const auto& [now, full] : { std::pair { "energy_now", "energy_full" }, std::pair { "charge_now", "charge_full" } }) {
        const auto current = supply.integer(now);
        const auto maximum = supply.integer(full);
        if (current && maximum && *maximum >= 1)
            if (const std::optional<int> percentage = roundedPercentage(static_cast<double>(*current), static_cast<double>(*maximum)))
                return percentage;
    }
    return std::nullopt;
}

// Minutes from the kernel's own estimate (seconds), else from the amount left to
// drain or fill and the present rate.
std::optional<int> minutesFor(const Supply& supply, const char* estimateFile, bool toFull)
{
    // An estimate of 5400 seconds gives 90 minutes. Zero or a negative estimate counts as none,
    // and the time is then worked out from the rate.
    if (const auto seconds = supply.integer(estimateFile); seconds && *seconds > 0)
        return asInt(static_cast<double>(*seconds) / 60);
    for (const auto& [now, full, rate] : { std::tuple { "energy_now", "energy_full", "power_now" },
             std::tuple { "charge_now", "charge_full", "current_now" } }) {
        const auto current = supply.integer(now);
        const auto flow = supply.integer(rate);
        // A zero rate would mean dividing by zero, so it is treated like a missing file and the
        // charge figures get their turn.
        if (!current || !flow || *flow == 0)
            continue;
        // In floating point: the kernel's numbers are any 64-bit values to this reader.
        const double perHour = std::fabs(static_cast<double>(*flow));
        // Amount divided by hourly rate gives hours: 30 left at 20 per hour is 1.5 hours, so 90
        // minutes. The sign of the rate was dropped above, so a drain reported as negative gives
        // the same time.
        if (!toFull)
            return asInt(static_cast<double>(*current) / perHour * 60);
        const auto maximum = supply.integer(full);
        // Nothing is left to fill, so there is no time to show; the search ends here without
        // trying the other pair.
        if (!maximum || *maximum <= *current)
            return std::nullopt;
        // Filling from 30 to 50 at 10 per hour takes 120 minutes. Converting before subtracting
        // keeps extreme 64-bit values from overflowing.
        return asInt((static_cast<double>(*maximum) - static_cast<double>(*current)) / perHour * 60);
    }
    return std::nullopt;
}

std::optional<BatteryDeviceSnapshot> internalBattery(const Supply& supply, bool onExternalPower)
{
    // A missing "present" file is an empty optional, which does not equal 0, so only an explicit 0
    // rules the battery out.
    if (supply.integer("present") == 0)
        return std::nullopt;
    // The level computed from the pairs is preferred; the kernel's own "capacity" is used only
    // when neither pair yields one.
    std::optional<int> percentage = pairPercentage(supply);
    if (!percentage)
        if (const auto capacity = supply.integer("capacity"))
            percentage = asInt(static_cast<double>(*capacity));
    if (!percentage)
        return std::nullopt;

    const QString status = supply.text("status").value_or(QString());
    const bool isCharging = status == QLatin1String("Charging");
    std::optional<QString> state;
    // External power is tested first, so a battery that reports "Discharging" while an adapter is
    // online still reads "On power". A status not named here leaves the state absent unless
    // external power is online.
    if (onExternalPower || status == QLatin1String("Full") || status == QLatin1String("Not charging"))
        state = QStringLiteral("AC Power");
    else if (status == QLatin1String("Discharging"))
        state = QStringLiteral("Battery Power");
    // Only the estimate that fits the direction is computed, so a charging battery has no time to
    // empty and others have no time to full.
    const std::optional<int> toEmpty = isCharging ? std::nullopt : minutesFor(supply, "time_to_empty_now", false);
    const std::optional<int> toFull = isCharging ? minutesFor(supply, "time_to_full_now", true) : std::nullopt;

    BatteryDeviceSnapshot device;
    // A fixed id is enough because `readDevices` keeps at most one internal battery.
    device.id = QStringLiteral("internal-battery");
    device.name = desktopText("Mac");
    device.kind = BatteryDeviceSnapshot::Kind::mac;
    device.isCharging = isCharging;
    device.levels = { { BatteryLevelSnapshot::Component::main, *percentage } };
    device.powerStateDescription = powerStateDescription(isCharging, state, toEmpty, toFull);
    return device;
}

// Each name returned for a known device contains a word that `kindForName` looks for, so the kind
// follows from it. "kbd" is understood only here: a supply called "hid-kbd" becomes "Keyboard" and
// then the keyboard kind.
QString fallbackName(const QString& supplyName)
{
    const QString lower = supplyName.toLower();
    if (lower.contains(QLatin1String("keyboard")) || lower.contains(QLatin1String("kbd")))
        return QStringLiteral("Keyboard");
    if (lower.contains(QLatin1String("trackpad")) || lower.contains(QLatin1String("touchpad")))
        return QStringLiteral("Trackpad");
    if (lower.contains(QLatin1String("mouse")))
        return QStringLiteral("Mouse");
    return QStringLiteral("Accessory");
}

std::optional<BatteryDeviceSnapshot> accessory(const Supply& supply)
{
    if (supply.integer("present") == 0)
        return std::nullopt;
    const auto capacity = supply.integer("capacity");
    if (!capacity)
        return std::nullopt;
    BatteryDeviceSnapshot device;
    device.name = supply.text("model_name").value_or(fallbackName(supply.name));
    // The supply's own name (for wireless devices it carries the device address)
    // stays the same for as long as the device is connected.
    device.id = QStringLiteral("battery-accessory-address-") + supply.name;
    device.kind = kindForName(device.name);
    // Clamped while still 64 bits wide, so that the narrowing to int cannot change the value: 130
    // becomes 100.
    device.levels = { { BatteryLevelSnapshot::Component::main, static_cast<int>(std::clamp<long long>(*capacity, 0, 100)) } };
    return device;
}

} // namespace

QList<BatteryDeviceSnapshot> readDevices(const QString& root)
{
    const QString base = sys_files::join(root, "sys/class/power_supply");
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QList<Supply> supplies;
    bool onExternalPower = false;
    // A first pass over all supplies is needed because an adapter may sort after the battery, and
    // `internalBattery` must already know whether external power is on. Supplies of other types
    // count only when "online" reads 1.
    for (const QString& name : names) {
        Supply supply { base + QLatin1Char('/') + name, name };
        const QString type = supply.text("type").value_or(QString());
        if (type == QLatin1String("Battery"))
            supplies.append(supply);
        else if (supply.integer("online").value_or(0) == 1)
            onExternalPower = true;
    }

    QList<BatteryDeviceSnapshot> devices;
    bool haveInternal = false;
    QSet<QString> seen;
    for (const Supply& supply : supplies) {
        // A battery that powers the system has no scope or the scope "System".
        if (supply.text("scope") != QStringLiteral("Device")) {
            // The flag is set only after a battery gave a usable device. If the first one is
            // absent or has no level, the next still gets its chance; later ones are skipped.
            if (haveInternal)
                continue;
            if (auto device = internalBattery(supply, onExternalPower)) {
                devices.prepend(*device);
                haveInternal = true;
            }
            continue;
        }
        auto device = accessory(supply);
        if (!device || seen.contains(device->id))
            continue;
        seen.insert(device->id);
        devices.append(*device);
    }
    // Stable, so devices that compare equal keep the order of their folder names.
    std::stable_sort(devices.begin(), devices.end(), comesBefore);
    return devices;
}

} // namespace batteries

// Nothing is read here. The wake observer spares the user levels from before sleep until the next
// timer tick, and both handles are kept as members so that the registrations can last as long as
// the service.
BatteriesService::BatteriesService()
{
    timer_ = RunLoop::main().scheduleRepeating(refreshInterval, [this] { refresh(); });
    wake_ = observeSystemWake([this] { refresh(); });
}

std::optional<BatteryDeviceSnapshot> batteries::peripheralDevice(const PeripheralBattery& peripheral)
{
    // NaN would pass through the clamp below and has no integer to round to.
    if (!std::isfinite(peripheral.percentage))
        return std::nullopt;
    BatteryDeviceSnapshot device;
    const QString fallback = [&] {
        switch (peripheral.kind) {
        case PeripheralBattery::Kind::mouse: return QStringLiteral("Mouse");
        case PeripheralBattery::Kind::keyboard: return QStringLiteral("Keyboard");
        case PeripheralBattery::Kind::headphones: return QStringLiteral("Headphones");
        case PeripheralBattery::Kind::tablet:
        case PeripheralBattery::Kind::phone:
        case PeripheralBattery::Kind::other: break;
        }
        return QStringLiteral("Accessory");
    }();
    // A model of nothing but white space counts as missing and gives way to the name for the
    // reported kind.
    device.name = peripheral.model.trimmed().isEmpty() ? fallback : peripheral.model.trimmed();
    // The kernel's supply name, as the kernel's own list names the same device.
    const QString nativeName = peripheral.nativePath.section(QLatin1Char('/'), -1);
    // The supply name comes first because `accessory` builds the same id from it, which lets the
    // merge see both as one device. A serial number is next best. Failing both, the name is used:
    // "Wireless Mouse" gives "battery-accessory-wireless-mouse". The name is copied first since
    // `replace` changes its string in place.
    if (!nativeName.isEmpty())
        device.id = QStringLiteral("battery-accessory-address-") + nativeName;
    else if (!peripheral.serial.isEmpty())
        device.id = QStringLiteral("battery-accessory-serial-") + peripheral.serial;
    else
        device.id = QStringLiteral("battery-accessory-") + QString(device.name).replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
    device.kind = kindForName(device.name);
    // A telling name outranks the reported kind, which is used only when the name gave no hint:
    // "Model 5" reported as a mouse becomes a mouse. Tablets and phones stay accessories.
    if (device.kind == BatteryDeviceSnapshot::Kind::accessory) {
        if (peripheral.kind == PeripheralBattery::Kind::mouse)
            device.kind = BatteryDeviceSnapshot::Kind::mouse;
        else if (peripheral.kind == PeripheralBattery::Kind::keyboard)
            device.kind = BatteryDeviceSnapshot::Kind::keyboard;
        else if (peripheral.kind == PeripheralBattery::Kind::headphones)
            device.kind = BatteryDeviceSnapshot::Kind::headphones;
    }
    // Clamping first keeps the rounding within 0 to 100: 87.5 gives 88, and -3 gives 0.
    const long long level = std::llround(std::clamp(peripheral.percentage, 0.0, 100.0));
    device.levels = { { BatteryLevelSnapshot::Component::main, static_cast<int>(level) } };
    return device;
}

// The ids already listed are collected first, so the kernel's entry wins over the power service's
// report of the same device. Ids added on the way count too, so two reports with one id give one
// device.
void batteries::mergePeripherals(QList<BatteryDeviceSnapshot>& devices, const QList<PeripheralBattery>& peripherals)
{
    QSet<QString> seen;
    for (const BatteryDeviceSnapshot& device : std::as_const(devices))
        seen.insert(device.id);
    for (const PeripheralBattery& peripheral : peripherals) {
        std::optional<BatteryDeviceSnapshot> device = peripheralDevice(peripheral);
        if (!device || seen.contains(device->id))
            continue;
        // The id must be recorded before the device is moved from on the next line.
        seen.insert(device->id);
        devices.append(std::move(*device));
    }
    // New devices were appended at the end, so the whole list is sorted again.
    std::stable_sort(devices.begin(), devices.end(), comesBefore);
}

namespace {

// The power pages of the common desktops' settings.
constexpr const char* powerSettingsEntries[] = { "gnome-power-panel", "org.gnome.Settings", "xfce4-power-manager-settings",
    "kcm_powerdevilprofilesconfig", "mate-power-preferences" };

// The first entry that the workspace can find wins, so the array's order is the order of
// preference.
std::optional<QUrl> powerSettingsApp(const Workspace& workspace)
{
    for (const char* entry : powerSettingsEntries)
        if (std::optional<QUrl> url = workspace.urlForApplication(QString::fromLatin1(entry)))
            return url;
    return std::nullopt;
}

} // namespace

bool BatteriesService::canOpenBatterySettings() const
{
    auto workspace = Platform::find<Workspace>();
    return workspace && (powerSettingsApp(*workspace) || desktopNames()->settingsApp());
}

void BatteriesService::openBatterySettings()
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return;
    // A power settings app that is found ends the method here, whatever comes of opening it. The
    // URL below is tried only when none of the entries is installed.
    if (const std::optional<QUrl> url = powerSettingsApp(*workspace)) {
        workspace->openApplication(*url, {});
        return;
    }
    if (!workspace->openURL(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.battery"))))
        Logger(QStringLiteral("BatteriesService")).notice(QStringLiteral("No power settings to open on this desktop"));
}

void BatteriesService::refresh()
{
    isLoading_.setIfChanged(true);
    QList<BatteryDeviceSnapshot> devices = batteries::readDevices(root_);
    // The power service is optional; without it the kernel's list stands alone.
    if (auto peripherals = Platform::find<PowerPeripherals>())
        batteries::mergePeripherals(devices, peripherals->peripherals());
    // An empty list is published as absent, which keeps the promise that a `BatteriesSnapshot` is
    // never empty.
    if (devices.isEmpty())
        snapshot_.set(std::nullopt);
    else
        snapshot_.set(BatteriesSnapshot { std::move(devices) });
    // The date and the loading flag are updated after the snapshot, so once `isLoading_` is false
    // all three belong to the same finished read.
    lastRefreshDate_ = RunLoop::main().wallClock();
    isLoading_.setIfChanged(false);
}

} // namespace palvo
