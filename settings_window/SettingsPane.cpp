/*
 * Holds the fixed tables behind the settings window: what each pane is called and looks like, how
 * the sidebar groups the panes, and which colours the badges use. Pane and badge lookups use the
 * enum value as an index, so the order of the rows is part of the contract. Text identifiers go
 * the other way, by a search through the pane table. The pane and section tables are built on
 * first use and then shared by reference.
 */
#include "settings_window/SettingsPane.h"

#include "foundation/Localization.h"


namespace palvo {

const std::vector<SettingsPaneInfo>& allSettingsPanes()
{
    using P = SettingsPane;
    using C = BadgeColor;
    // Row n must describe the enumerator with value n, because paneInfo() indexes by it: appIcons
    // has the value 8 and is row 8. A pane inserted in the enum but not at the same place here
    // would shift the title, symbol and colour of the panes after it. The titles are stored
    // untranslated, and title() looks up the translation on each call.
    static const std::vector<SettingsPaneInfo> panes {
        { P::profiles, "profiles", "Profiles", "person.crop.rectangle.stack", C::indigo },
        { P::appearanceGeneral, "appearanceGeneral", "General", "slider.horizontal.3", C::teal },
        { P::appearanceIndicators, "appearanceIndicators", "Indicators", "circle.bottomhalf.filled", C::green },
        { P::appearanceTileLayout, "appearanceTileLayout", "Tile Layout", "square.grid.3x3", C::orange },
        { P::appearanceWindowShape, "appearanceWindowShape", "Window Shape", "rectangle.dashed", C::indigo },
        { P::appearanceWindowBackground, "appearanceWindowBackground", "Window Background", "rectangle.fill", C::blue },
        { P::appearanceWidgets, "appearanceWidgets", "Widgets", "puzzlepiece.extension.fill", C::purple },
        { P::appearanceThemes, "appearanceThemes", "Themes", "paintpalette", C::pink },
        { P::appIcons, "appIcons", "App Icons", "app.badge", C::pink },
        { P::behaviorGeneral, "behaviorGeneral", "General", "slider.horizontal.3", C::gray },
        { P::behaviorPlacement, "behaviorPlacement", "Placement", "arrow.up.and.down.and.arrow.left.and.right", C::teal },
        { P::behaviorVisibility, "behaviorVisibility", "Visibility", "eye", C::cyan },
        { P::behaviorAppTileClick, "behaviorAppTileClick", "App Tile Click", "cursorarrow.click", C::mint },
        { P::behaviorAppFolders, "behaviorAppFolders", "App Folders", "folder", C::yellow },
        { P::behaviorWidgets, "behaviorWidgets", "Widgets", "puzzlepiece.extension", C::purple },
        { P::hiddenApps, "hiddenApps", "Hidden Apps", "eye.slash", C::gray },
        { P::launchpad, "launchpad", "Launchpad", "square.grid.3x3.fill", C::indigo },
        { P::startMenu, "startMenu", "Start Menu", "square.grid.2x2", C::mint },
        { P::windowManagement, "windowManagement", "Window Management", "rectangle.on.rectangle", C::blue },
        { P::actions, "actions", "Actions", "list.bullet.rectangle", C::red },
        { P::externalWidgets, "externalWidgets", "Widget Store", "bag", C::purple },
        { P::behaviorLaunch, "behaviorLaunch", "Launch", "power", C::green },
        { P::behaviorSystemDock, "behaviorSystemDock", "System Dock", "dock.rectangle", C::gray },
        { P::permissions, "permissions", "Permissions", "lock.shield", C::red },
        { P::updates, "updates", "Updates", "arrow.trianglehead.clockwise", C::blue },
        { P::feedback, "feedback", "Feedback", "envelope", C::orange },
    };
    return panes;
}

const SettingsPaneInfo& paneInfo(SettingsPane pane)
{
    // No range check: the value must be a declared enumerator that has its row in the table.
    return allSettingsPanes()[static_cast<std::size_t>(pane)];
}

QString rawValue(SettingsPane pane) { return QString::fromLatin1(paneInfo(pane).rawValue); }
QString title(SettingsPane pane) { return localized(paneInfo(pane).title); }
QString symbolName(SettingsPane pane) { return QString::fromLatin1(paneInfo(pane).symbolName); }

// The inverse of rawValue(). It compares identifiers and not titles, which may repeat or differ
// from them: "General" is the title of two panes, and externalWidgets is shown as "Widget Store".
std::optional<SettingsPane> settingsPaneFromRawValue(const QString& raw)
{
    for (const SettingsPaneInfo& info : allSettingsPanes())
        if (raw == QLatin1StringView(info.rawValue))
            return info.pane;
    return std::nullopt;
}

const std::vector<SettingsSection>& settingsSections()
{
    using P = SettingsPane;
    // The order here is the sidebar's and is independent of the enum: Themes leads its section
    // although it is declared after the other appearance panes, and behaviorLaunch and
    // behaviorSystemDock stand under System. A new pane has to be added here as well to appear in
    // the sidebar; without that it can still be selected by its raw value. The headers are
    // translated once, when the table is first built, and keep that text.
    static const std::vector<SettingsSection> sections {
        { QStringLiteral("profiles"), localized("Profiles"), { P::profiles } },
        { QStringLiteral("appearance"), localized("Appearance"),
            { P::appearanceThemes, P::appearanceGeneral, P::appearanceIndicators, P::appearanceTileLayout,
                P::appearanceWindowShape, P::appearanceWindowBackground, P::appearanceWidgets, P::appIcons } },
        { QStringLiteral("behavior"), localized("Behavior"),
            { P::behaviorGeneral, P::behaviorPlacement, P::behaviorVisibility, P::behaviorAppTileClick,
                P::behaviorAppFolders, P::behaviorWidgets, P::hiddenApps } },
        { QStringLiteral("features"), localized("Features"),
            { P::launchpad, P::startMenu, P::windowManagement, P::actions, P::externalWidgets } },
        { QStringLiteral("system"), localized("System"),
            { P::behaviorLaunch, P::behaviorSystemDock, P::permissions, P::updates } },
        { QStringLiteral("support"), localized("Support"), { P::feedback } },
    };
    return sections;
}

QColor badgeColor(BadgeColor color, bool dark)
{
    // The system's named colours, light and dark variants.
    struct Pair {
        QRgb light;
        QRgb dark;
    };
    // The rows follow the order of BadgeColor, whose value is the index: orange is 3 and takes the
    // fourth pair. A new colour needs its pair at the same position.
    static const Pair colors[] = {
        { 0x5856D6, 0x5E5CE6 }, // indigo
        { 0x30B0C7, 0x40C8E0 }, // teal
        { 0x34C759, 0x30D158 }, // green
        { 0xFF9500, 0xFF9F0A }, // orange
        { 0x007AFF, 0x0A84FF }, // blue
        { 0xAF52DE, 0xBF5AF2 }, // purple
        { 0xFF2D55, 0xFF375F }, // pink
        { 0x8E8E93, 0x98989D }, // gray
        { 0x32ADE6, 0x64D2FF }, // cyan
        { 0x00C7BE, 0x63E6E2 }, // mint
        { 0xFFCC00, 0xFFD60A }, // yellow
        { 0xFF3B30, 0xFF453A }, // red
    };
    const Pair& pair = colors[static_cast<int>(color)];
    // The table values carry no alpha byte; this overload of fromRgb() ignores alpha and makes the
    // colour opaque.
    return QColor::fromRgb(dark ? pair.dark : pair.light);
}

} // namespace palvo
