/*
 * Presents one behaviour pane as a Qt item model and passes the user's edits on to the shared
 * preferences. The pane id is mapped to a group, showPane hands the base model a function that
 * builds that group's rows, and data serves their fields by role. Edits arrive with a row number,
 * are translated to the row's id and go to the matching write function from BehaviorRows. The
 * model changes no row itself; the store holds the state.
 */
#include "settings_window/BehaviorSettingsViewModel.h"

#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsPane.h"

#include <QVariantMap>

namespace palvo {

// Gives nothing both for an id that names no pane and for a pane outside the behaviour group.
// Because of the default branch, a new behaviour pane that is not listed here shows no rows and
// raises no compiler warning.
std::optional<BehaviorSubsection> behaviorSubsection(const QString& paneID)
{
    using S = BehaviorSubsection;
    const std::optional<SettingsPane> pane = settingsPaneFromRawValue(paneID);
    if (!pane)
        return std::nullopt;
    switch (*pane) {
    case SettingsPane::behaviorGeneral: return S::general;
    case SettingsPane::behaviorPlacement: return S::placement;
    case SettingsPane::behaviorVisibility: return S::visibility;
    case SettingsPane::behaviorAppTileClick: return S::appTileClick;
    case SettingsPane::behaviorAppFolders: return S::appFolders;
    case SettingsPane::behaviorWidgets: return S::widgets;
    case SettingsPane::behaviorLaunch: return S::launch;
    case SettingsPane::behaviorSystemDock: return S::systemDock;
    default: return std::nullopt;
    }
}

namespace {
// These strings are the kind as the view sees it, so renaming one also means changing whatever
// compares against it. The empty result after the switch is reached only by a value outside the
// enum.
QString kindName(BehaviorRow::Kind kind)
{
    using K = BehaviorRow::Kind;
    switch (kind) {
    case K::reset: return QStringLiteral("reset");
    case K::toggle: return QStringLiteral("toggle");
    case K::picker: return QStringLiteral("picker");
    case K::slider: return QStringLiteral("slider");
    case K::sizes: return QStringLiteral("sizes");
    case K::shelve: return QStringLiteral("shelve");
    case K::systemDock: return QStringLiteral("systemDock");
    case K::note: return QStringLiteral("note");
    }
    return {};
}
} // namespace

BehaviorSettingsViewModel::BehaviorSettingsViewModel(QObject* parent)
    : PaneRowsModel(parent)
{
}

BehaviorSettingsViewModel::~BehaviorSettingsViewModel() = default;

std::optional<BehaviorSubsection> BehaviorSettingsViewModel::subsection() const { return behaviorSubsection(paneID()); }

void BehaviorSettingsViewModel::showPane()
{
    const std::optional<BehaviorSubsection> group = subsection();
    // The group is captured by value, so the function does not depend on this local variable after
    // showPane returns. The preferences are read when the function runs, not when it is created.
    if (group)
        showRows([group = *group] { return behaviorRows(group, PalvoPreferences::shared()); });
    else
        showRows({});
}

QString BehaviorSettingsViewModel::sectionTitle() const
{
    const auto group = subsection();
    // A pane outside the behaviour group and a group without a header both give an empty string.
    return group ? behaviorSectionTitle(*group).value_or(QString()) : QString();
}

// Answers the roles specific to behaviour rows here and leaves the others to sharedData, which
// also receives the kind as text. An index without a row gives an empty QVariant.
QVariant BehaviorSettingsViewModel::data(const QModelIndex& index, int role) const
{
    const BehaviorRow* found = rowAt(index);
    if (!found)
        return {};
    const BehaviorRow& row = *found;
    switch (role) {
    case HelpRole: return row.help;
    case SubTogglesRole: {
        // Sub-toggles travel as a list of maps in row order, so an entry's position is the index
        // setSubToggle expects back.
        QVariantList toggles;
        for (const BehaviorRow::SubToggle& t : row.subToggles)
            toggles.append(QVariantMap { { QStringLiteral("label"), t.label }, { QStringLiteral("checked"), t.checked },
                { QStringLiteral("enabled"), t.enabled } });
        return toggles;
    }
    case ButtonLabelRole: return row.buttonLabel;
    case ButtonEnabledRole: return row.buttonEnabled;
    default: return sharedData(row, role, kindName(row.kind));
    }
}

// A role answered in data also needs its name here, or the view cannot ask for it by name.
QHash<int, QByteArray> BehaviorSettingsViewModel::roleNames() const
{
    return roleNamesWith({
        { HelpRole, "help" },
        { SubTogglesRole, "subToggles" },
        { ButtonLabelRole, "buttonLabel" },
        { ButtonEnabledRole, "buttonEnabled" },
    });
}

// Edits are resolved by id and not by position, so rows can be reordered in behaviorRows without
// touching these setters.
void BehaviorSettingsViewModel::setChecked(int row, bool on) { setBehaviorToggle(PalvoPreferences::shared(), rowID(row), on); }
void BehaviorSettingsViewModel::setChoice(int row, int choice) { setBehaviorChoice(PalvoPreferences::shared(), rowID(row), choice); }
void BehaviorSettingsViewModel::setValue(int row, double value) { setBehaviorSlider(PalvoPreferences::shared(), rowID(row), value); }
void BehaviorSettingsViewModel::setSubToggle(int row, int index, bool on) { setBehaviorSubToggle(PalvoPreferences::shared(), rowID(row), index, on); }
void BehaviorSettingsViewModel::pressButton(int row) { pressBehaviorButton(PalvoPreferences::shared(), rowID(row)); }
// Resets at once, without asking; the question from behaviorResetConfirmation has to be put to the
// user before this is called.
void BehaviorSettingsViewModel::resetBehavior() { PalvoPreferences::shared().resetBehavior(); }

} // namespace palvo
