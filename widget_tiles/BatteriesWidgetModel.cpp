/*
 * Works out the sizes, colours, symbols and texts of a battery tile from its size, its span and
 * the device snapshots, keeping no state between calls. The colour follows a device's lowest
 * percentage, while the ring and its text follow the display percentage, so the two can rest on
 * different readings.
 */
#include "widget_tiles/BatteriesWidgetModel.h"

#include "foundation/Localization.h"
#include "platform/DesktopNames.h"

#include <algorithm>

namespace palvo::batteries_widget {

int deviceCapacity(TileSpan span)
{
    // There is no default label, so compilers can warn when a span is added without a case; a
    // value not listed gets 4.
    switch (span) {
    case TileSpan::one:
        return 1;
    case TileSpan::two:
        return 2;
    case TileSpan::three:
    case TileSpan::four:
        break;
    }
    return 4;
}

Metrics metrics(Size size, TileSpan span, int deviceCount)
{
    // At least one column is assumed, because `n` divides the width below and an empty snapshot
    // passes 0.
    const int n = std::max(1, std::min(deviceCount, deviceCapacity(span)));
    const double w = std::max(size.width, 1.0);
    const double h = std::max(size.height, 1.0);
    const double side = std::min(w, h);
    Metrics m;
    m.outerInset = 0.12 * side;
    m.columnSpacing = 0.08 * side;
    m.stackSpacing = 0.05 * side;
    m.titleFontSize = std::min(span == TileSpan::one ? 14.0 : 16.0, 0.17 * side);
    m.hintFontSize = std::min(13.0, 0.12 * side);
    const double innerHeight = std::max(h - 2 * m.outerInset, 0.0);
    const double innerWidth = std::max(w - 2 * m.outerInset, 0.0);
    const double columnWidth = (innerWidth - m.columnSpacing * (n - 1)) / n;
    m.ringDiameter = std::max(0.0, std::min(innerHeight * (span == TileSpan::one ? 0.6 : 0.52), columnWidth));
    m.ringLineWidth = std::min(7.0, 0.1 * m.ringDiameter);
    m.symbolFontSize = std::min(span == TileSpan::three ? 16.0 : 20.0, 0.28 * m.ringDiameter);
    m.percentFontSize = std::min(span == TileSpan::three ? 12.0 : 14.0, 0.24 * m.ringDiameter);
    m.boltFontSize = std::min(10.0, 0.16 * m.ringDiameter);
    m.badgeSize = std::min(16.0, 0.24 * m.ringDiameter);
    m.badgeOffset = std::min(4.0, 0.05 * m.ringDiameter);
    return m;
}

// The order of the tests matters: at 10 or below red wins even while charging, and only from 11 to
// 20 does charging turn orange into green. A device without a level gets a translucent grey.
QColor levelColor(const BatteryDeviceSnapshot& device)
{
    static const QColor green(48, 209, 88);
    const std::optional<int> lowest = device.lowestPercentage();
    if (!lowest)
        return QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f);
    if (*lowest <= 10)
        return QColor(255, 69, 58);
    if (*lowest <= 20)
        return device.isCharging ? green : QColor(255, 159, 10);
    return green;
}

// The clamp keeps the ring within one turn: 65 gives 0.65 and 104 gives 1.0. Without a reading the
// ring is empty.
double ringFraction(const BatteryDeviceSnapshot& device)
{
    const std::optional<int> percentage = device.displayPercentage();
    return percentage ? std::clamp(*percentage, 0, 100) / 100.0 : 0.0;
}

QString percentText(const BatteryDeviceSnapshot& device)
{
    const std::optional<int> percentage = device.displayPercentage();
    return percentage ? QString::number(*percentage) + QStringLiteral("%") : QStringLiteral("--");
}

QString kindSymbol(BatteryDeviceSnapshot::Kind kind)
{
    switch (kind) {
    case BatteryDeviceSnapshot::Kind::mac:
        return QStringLiteral("laptopcomputer");
    case BatteryDeviceSnapshot::Kind::keyboard:
        return QStringLiteral("keyboard");
    case BatteryDeviceSnapshot::Kind::trackpad:
        return QStringLiteral("rectangle.filled.and.hand.point.up.left");
    case BatteryDeviceSnapshot::Kind::mouse:
        return QStringLiteral("computermouse");
    case BatteryDeviceSnapshot::Kind::headphones:
        return QStringLiteral("headphones");
    case BatteryDeviceSnapshot::Kind::accessory:
        break;
    }
    // Accessories share this general symbol with any value the switch does not list.
    return QStringLiteral("battery.100percent");
}

QString emptyTitle(bool isLoading) { return isLoading ? localized("Loading Batteries") : localized("No Battery Data"); }

QString hint() { return desktopText("Connect a battery-powered Mac or accessory to show charge levels here."); }

} // namespace palvo::batteries_widget
