/*
 * Presents one group of appearance settings to QML as a list model and writes edits back. The
 * pane's identifier selects the group, a builder function makes its rows from the preferences and
 * the dock settings, and data serves them role by role. Edits arrive with a row number, which is
 * translated into the row's identifier before the matching setter is called; no row is changed
 * here directly.
 */
#include "settings_window/AppearancePaneModel.h"

#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsPane.h"

#include <QUrl>

namespace palvo {

// Gives no value in two cases: an identifier that names no pane, and a pane that exists but is not
// one of the appearance groups.
std::optional<AppearanceSubsection> appearanceSubsection(const QString& paneID)
{
    using S = AppearanceSubsection;
    const std::optional<SettingsPane> pane = settingsPaneFromRawValue(paneID);
    if (!pane)
        return std::nullopt;
    switch (*pane) {
    case SettingsPane::appearanceGeneral: return S::general;
    case SettingsPane::appearanceIndicators: return S::indicators;
    case SettingsPane::appearanceTileLayout: return S::tileLayout;
    case SettingsPane::appearanceWindowShape: return S::windowShape;
    case SettingsPane::appearanceWindowBackground: return S::windowBackground;
    case SettingsPane::appearanceWidgets: return S::widgets;
    default: return std::nullopt;
    }
}

// These names are both what data passes on for the row's kind and what rowIndex compares against,
// so a renamed one must change wherever it is used.
QString appearanceRowKindName(AppearanceRow::Kind kind)
{
    using K = AppearanceRow::Kind;
    switch (kind) {
    case K::header: return QStringLiteral("header");
    case K::title: return QStringLiteral("title");
    case K::help: return QStringLiteral("help");
    case K::toggle: return QStringLiteral("toggle");
    case K::picker: return QStringLiteral("picker");
    case K::slider: return QStringLiteral("slider");
    case K::colorToggle: return QStringLiteral("colorToggle");
    case K::colorWell: return QStringLiteral("colorWell");
    case K::image: return QStringLiteral("image");
    case K::override: return QStringLiteral("override");
    case K::reset: return QStringLiteral("reset");
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // warn when a new kind is not handled.
    return {};
}

AppearancePaneModel::AppearancePaneModel(QObject* parent)
    : PaneRowsModel(parent)
{
}

AppearancePaneModel::~AppearancePaneModel() = default;

void AppearancePaneModel::showPane()
{
    const std::optional<AppearanceSubsection> group = appearanceSubsection(paneID());
    // Hands over a function instead of finished rows, so each call builds them from the current
    // settings. The group is captured by value because the local variable is gone by then.
    if (group)
        showRows([group = *group] { return appearanceRows(group, PalvoPreferences::shared(), DockSettingsService::shared()); });
    else
        showRows({});
}

// Both the identifier and the kind must match, so rows of different kinds that share an identifier
// stay distinct. The first match wins, and -1 means there is none.
int AppearancePaneModel::rowIndex(const QString& id, const QString& kind) const
{
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].id == id && appearanceRowKindName(rows()[i].kind) == kind)
            return int(i);
    return -1;
}

QVariant AppearancePaneModel::data(const QModelIndex& index, int role) const
{
    const AppearanceRow* found = rowAt(index);
    // An index without a row gives an invalid QVariant.
    if (!found)
        return {};
    const AppearanceRow& row = *found;
    switch (role) {
    case RowVisibleRole: return row.visible;
    case ValueWidthRole: return row.valueWidth;
    case ColorRole: return row.color;
    case ShowsClearRole: return row.showsClear;
    case FileNameRole: return row.fileName;
    case AlphaBadgeRole: return row.alphaBadge;
    // Roles not specific to appearance rows are answered by the base class, which is given the
    // kind as text.
    default: return sharedData(row, role, appearanceRowKindName(row.kind));
    }
}

// A role handled in data is reachable by name from QML only if it is listed here or by the base
// class, so the two must be extended together.
QHash<int, QByteArray> AppearancePaneModel::roleNames() const
{
    return roleNamesWith({
        { RowVisibleRole, "rowVisible" },
        { ValueWidthRole, "valueWidth" },
        { ColorRole, "rowColor" },
        { ShowsClearRole, "showsClear" },
        { FileNameRole, "fileName" },
        { AlphaBadgeRole, "alphaBadge" },
    });
}

// The setters know rows by identifier, so the row number must refer to the rows as they are now.
// Toggles and values also receive the dock settings service; choices and colors work on the
// preferences alone.
void AppearancePaneModel::setChecked(int row, bool on) { setAppearanceToggle(PalvoPreferences::shared(), DockSettingsService::shared(), rowID(row), on); }
void AppearancePaneModel::setChoice(int row, int choice) { setAppearanceChoice(PalvoPreferences::shared(), rowID(row), choice); }
void AppearancePaneModel::setValue(int row, double value) { setAppearanceValue(PalvoPreferences::shared(), DockSettingsService::shared(), rowID(row), value); }
void AppearancePaneModel::setColor(int row, const QColor& color) { setAppearanceColor(PalvoPreferences::shared(), rowID(row), color); }

void AppearancePaneModel::chooseImage(int row, const QUrl& file)
{
    // The second test is not redundant: a bare "file:" URL counts as local but has an empty path.
    if (!file.isLocalFile() || file.toLocalFile().isEmpty())
        return;
    setAppearanceImage(PalvoPreferences::shared(), rowID(row), file.toLocalFile());
}

// Uses the same setter as chooseImage, with no value standing for "no image".
void AppearancePaneModel::clearImage(int row) { setAppearanceImage(PalvoPreferences::shared(), rowID(row), std::nullopt); }
void AppearancePaneModel::resetAppearance() { PalvoPreferences::shared().resetAppearance(); }

} // namespace palvo
