#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace palvo {

// Every pane of the settings window, in declaration order. A pane is known by its raw
// value, the case name, which is also what `SettingsNavigator::pendingPaneID` holds.
enum class SettingsPane {
    profiles,
    appearanceGeneral,
    appearanceIndicators,
    appearanceTileLayout,
    appearanceWindowShape,
    appearanceWindowBackground,
    appearanceWidgets,
    appearanceThemes,
    appIcons,
    behaviorGeneral,
    behaviorPlacement,
    behaviorVisibility,
    behaviorAppTileClick,
    behaviorAppFolders,
    behaviorWidgets,
    hiddenApps,
    launchpad,
    startMenu,
    windowManagement,
    actions,
    externalWidgets,
    behaviorLaunch,
    behaviorSystemDock,
    permissions,
    updates,
    feedback,
};

// The named colours of the panes' badges.
enum class BadgeColor { indigo, teal, green, orange, blue, purple, pink, gray, cyan, mint, yellow, red };

struct SettingsPaneInfo {
    SettingsPane pane;
    const char* rawValue;
    const char* title;
    const char* symbolName;
    BadgeColor color;
};

// All panes in declaration order.
const std::vector<SettingsPaneInfo>& allSettingsPanes();
const SettingsPaneInfo& paneInfo(SettingsPane pane);
QString rawValue(SettingsPane pane);
// Localized.
QString title(SettingsPane pane);
QString symbolName(SettingsPane pane);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<SettingsPane> settingsPaneFromRawValue(const QString& raw);

// A group of panes in the sidebar, with the header shown above it (none: no header).
struct SettingsSection {
    QString id;
    std::optional<QString> title;
    std::vector<SettingsPane> panes;
};

// The confirmation a pane's "Reset" asks for.
struct PaneResetConfirmation {
    QString title;
    QString message;
    QString confirm;
    QString cancel;
};

// The sidebar's sections in order; every pane stands in exactly one of them.
const std::vector<SettingsSection>& settingsSections();

// The colour a badge colour names, in the light or the dark appearance.
QColor badgeColor(BadgeColor color, bool dark);

} // namespace palvo
