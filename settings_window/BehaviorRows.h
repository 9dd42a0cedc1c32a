#pragma once

#include "settings_window/SettingsPane.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace palvo {

class PalvoPreferences;

// The eight groups of behaviour settings, one per behaviour pane.
enum class BehaviorSubsection { general, placement, visibility, appTileClick, appFolders, widgets, launch, systemDock };

// What a row of a behaviour pane shows, computed from the settings store on every read.
// A row whose setting only matters while another switch is on is disabled, never hidden,
// and keeps its value.
struct BehaviorRow {
    // `note`: a label and a sentence, no control (what a desktop without the facility says).
    enum class Kind { reset, toggle, picker, slider, sizes, shelve, systemDock, note };
    struct SubToggle {
        QString label;
        bool checked = false;
        bool enabled = true;
        bool operator==(const SubToggle&) const = default;
    };

    QString id; // the setting's property name ("reset" for the reset row)
    Kind kind = Kind::toggle;
    QString label;
    QString help;
    bool enabled = true; // the whole row
    bool controlEnabled = true; // the row's own switch or picker, where only it greys out
    bool checked = false; // toggles
    int choice = 0; // pickers: the index of the stored case
    QStringList options; // pickers: every case's title in order
    double value = 0; // sliders
    double minimum = 0;
    double maximum = 0;
    double step = 0.05;
    QString valueText; // sliders: "0.50 s", or "Off"
    std::vector<SubToggle> subToggles; // shelve mode's fixtures, the widget sizes
    QString buttonLabel; // the reset and the system Dock rows
    bool buttonEnabled = true;

    bool operator==(const BehaviorRow&) const = default;
};

// The header above the pane's one section: "Behavior" for the general group, none otherwise.
std::optional<QString> behaviorSectionTitle(BehaviorSubsection subsection);
std::vector<BehaviorRow> behaviorRows(BehaviorSubsection subsection, const PalvoPreferences& prefs);

// The value text of a delay slider: "%.2f s"; the hover preview delay reads "Off" at 0.
QString delayText(double seconds, bool zeroIsOff);

// Writes through the store's own setters, so each side effect happens exactly when a
// value changes. Unknown row ids and out-of-range choices are ignored.
void setBehaviorToggle(PalvoPreferences& prefs, const QString& rowID, bool on);
void setBehaviorChoice(PalvoPreferences& prefs, const QString& rowID, int choice);
// Snapped to the slider's step and kept within its range.
void setBehaviorSlider(PalvoPreferences& prefs, const QString& rowID, double value);
void setBehaviorSubToggle(PalvoPreferences& prefs, const QString& rowID, int index, bool on);
// The system Dock row's "Restore System Dock".
void pressBehaviorButton(PalvoPreferences& prefs, const QString& rowID);

// The confirmation the reset asks for.
using BehaviorResetConfirmation = PaneResetConfirmation;
BehaviorResetConfirmation behaviorResetConfirmation();

} // namespace palvo
