#pragma once

#include "settings_store/model/DockColor.h"
#include "settings_store/model/SymbolicColor.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace palvo {

class PalvoPreferences;
class DockSettingsService;

// The six appearance panes of the settings window, one subsection each.
enum class AppearanceSubsection { general, indicators, tileLayout, windowShape, windowBackground, widgets };

// What a row of an appearance pane shows, computed from the two stores on every read.
// Rows are never removed: a row that only applies in some states is `visible` false, so a
// pane's rows keep their number and a dragged slider keeps its grip while others change.
struct AppearanceRow {
    enum class Kind {
        header, // a section header
        title, // a block's heading
        help, // a block's help text
        toggle,
        picker,
        slider,
        colorToggle, // "Use Custom ..." switch
        colorWell,
        image, // "Choose Image..." / "Clear" and the file name
        override, // a check box that takes the row over, with its slider
        reset, // the "Reset Appearance" button
    };

    QString id {}; // the setting's property name; headers, titles and help texts have their own
    Kind kind = Kind::help;
    QString label {};
    bool visible = true;
    bool enabled = true; // the whole row
    bool controlEnabled = true; // an override row's slider
    bool checked = false;
    int choice = 0;
    QStringList options {};
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    double step = 1;
    QString valueText {};
    int valueWidth = 48;
    QColor color {}; // colour wells
    bool showsClear = false; // image rows: a path is stored (an empty one too)
    QString fileName {}; // image rows: the stored path's last component, when not empty
    bool alphaBadge = false;

    bool operator==(const AppearanceRow&) const = default;
};

std::vector<AppearanceRow> appearanceRows(AppearanceSubsection subsection, const PalvoPreferences& prefs, const DockSettingsService& dock);

// ---- Value texts ----
// The value times 100, halves away from zero: 0.125 → "13%".
QString appearancePercentText(double fraction);
// Cut toward zero: -7.9 → "-7 pt" (a hyphen-minus).
QString appearancePointsText(double points);
// To the nearest, halves away from zero: 47.5 → "48 pt".
QString appearanceRoundedPointsText(double points);
// The tint opacity: cut toward zero, 0.355 → "35%".
QString appearanceTruncatedPercentText(double fraction);

// ---- The binding layer ----
// Half the dock's thickness across one tile, never below 0.
double appearanceRadiusCap(const PalvoPreferences& prefs, const DockSettingsService& dock);
// The stored uniform radius as the slider shows it: at most the cap.
double appearanceCappedCornerRadius(const PalvoPreferences& prefs, const DockSettingsService& dock);
// A colour made concrete in device RGB without alpha; none when it cannot be.
std::optional<DockColor> appearanceDeviceRGB(const SymbolicColor& color);

} // namespace palvo
