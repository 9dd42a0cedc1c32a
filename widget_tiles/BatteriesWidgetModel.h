#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Geometry.h"
#include "widget_data/BatteriesService.h"

#include <QColor>
#include <QString>

namespace palvo::batteries_widget {

// Devices a span shows: one, two, or four from three tiles on.
int deviceCapacity(TileSpan span);

struct Metrics {
    double outerInset = 0;
    double columnSpacing = 0;
    double stackSpacing = 0;
    double titleFontSize = 0;
    double hintFontSize = 0;
    double ringDiameter = 0;
    double ringLineWidth = 0;
    double symbolFontSize = 0;
    double percentFontSize = 0;
    double boltFontSize = 0;
    double badgeSize = 0;
    double badgeOffset = 0;
};
// `deviceCount`: devices in the snapshot (none: 0).
Metrics metrics(Size size, TileSpan span, int deviceCount);

// Green, orange, red by the lowest level; a charging device between 11 and 20 % is green.
QColor levelColor(const BatteryDeviceSnapshot& device);
// The share of the ring that is filled, 0 to 1.
double ringFraction(const BatteryDeviceSnapshot& device);
// "65%", or "--" without a level.
QString percentText(const BatteryDeviceSnapshot& device);
QString kindSymbol(BatteryDeviceSnapshot::Kind kind);

QString emptyTitle(bool isLoading);
QString hint();

} // namespace palvo::batteries_widget
