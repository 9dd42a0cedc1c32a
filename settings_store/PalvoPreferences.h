#pragma once

#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/DockProfile.h"
#include "dock_model/model/WidgetPlacement.h"
#include "foundation/Observation.h"
#include "foundation/Shared.h"
#include "settings_store/Setting.h"
#include "settings_store/model/DockColor.h"
#include "settings_store/model/IconOverrides.h"
#include "settings_store/model/KeyboardShortcut.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/StoredEnumerations.h"
#include "settings_store/model/SymbolicColor.h"
#include "settings_store/model/TrailingTileItem.h"
#include "themes/ThemeAppearance.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <set>
#include <vector>

namespace palvo {

// The one store of the user's settings. Every setting is an observable property that
// is loaded from the application's user defaults when the store is created and written
// back under its key at the moment it changes; writing a value equal to the current
// one notifies nobody and writes nothing. Main thread only.
//
// A setting is read with `prefs.tileSpacing()` (a tracked read) and written with
// `prefs.tileSpacing.set(4)`. Adding one is one line in the table below: its key,
// default, override marking, clamps and side effects.
class PalvoPreferences final : private SettingsHost {
    PALVO_SHARED_INSTANCE(PalvoPreferences)

    // Declared first: every setting registers with them as it is constructed.
    ObservationRegistrar registrar_;
    UserDefaults& defaults_;
    std::vector<SettingBase*> settings_;

public:
    PalvoPreferences();
    ~PalvoPreferences();

    // ---- Override marks ----

    // The full settings keys whose user value wins over the active theme. Assigning the
    // set as a whole notifies its observers when it differs and writes nothing; the four
    // operations below write it.
    Tracked<std::set<QString>> userOverriddenAppearanceKeys { registrar_ };

    // The 57 recognised appearance keys: the one-time migration examines exactly these.
    static const std::vector<QString>& appearanceKeys();
    // The keys whose marks the load keeps: the recognised appearance keys and the four
    // keys other code marks (the system Dock mirror's tile size, large size and
    // magnification, and the window axis sizing).
    static const std::set<QString>& persistentOverrideKeys();

    bool isAppearanceKeyOverridden(const QString& key) const { return userOverriddenAppearanceKeys.get().contains(key); }
    void markAppearanceKeyOverridden(const QString& key) override;
    void unmarkAppearanceKeyOverridden(const QString& key) override;
    void clearAppearanceOverrides();
    void saveUserOverriddenAppearanceKeys();

    // ---- The settings, in declaration order ----
    // OverrideMarking: appearance settings mark their key when the user changes them;
    // optional ones take the mark away again when set to none.
    using M = OverrideMarking;

    // Tiles and widgets.
    Setting<double> tileVerticalPadding { *this, { .key = "palvo.tileVerticalPadding", .defaultValue = 8, .marking = M::mark } };
    Setting<double> tileSpacing { *this, { .key = "palvo.tileSpacing", .defaultValue = 0, .marking = M::mark } };
    Setting<DockClipShape> tileClipShape { *this, { .key = "palvo.tileClipShape", .defaultValue = DockClipShape::rounded, .marking = M::mark } };
    Setting<double> tileIconPadding { *this, { .key = "palvo.tileIconPadding", .defaultValue = 0, .marking = M::mark } };
    Setting<std::optional<double>> tileHoverOpacity { *this, { .key = "palvo.tileHoverOpacity", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> tileHoverScale { *this, { .key = "palvo.tileHoverScale", .marking = M::markWhenPresent } };
    Setting<std::optional<DockColor>> tileHoverBackgroundColor { *this, { .key = "palvo.tileHoverBackgroundColor", .marking = M::markWhenPresent } };
    Setting<std::optional<QString>> tileHoverBackgroundImagePath { *this, { .key = "palvo.tileHoverBackgroundImagePath", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> tileHoverBackgroundOpacity { *this, { .key = "palvo.tileHoverBackgroundOpacity", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> tileHoverBackgroundCornerRadius { *this, { .key = "palvo.tileHoverBackgroundCornerRadius", .marking = M::markWhenPresent } };
    Setting<std::optional<DockColor>> tileActiveBackgroundColor { *this, { .key = "palvo.tileActiveBackgroundColor", .marking = M::markWhenPresent } };
    Setting<std::optional<QString>> tileActiveBackgroundImagePath { *this, { .key = "palvo.tileActiveBackgroundImagePath", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> tileActiveBackgroundOpacity { *this, { .key = "palvo.tileActiveBackgroundOpacity", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> tileActiveBackgroundCornerRadius { *this, { .key = "palvo.tileActiveBackgroundCornerRadius", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget1xContentPadding { *this, { .key = "palvo.widget1xContentPadding", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget1xCornerRadius { *this, { .key = "palvo.widget1xCornerRadius", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget2xContentPadding { *this, { .key = "palvo.widget2xContentPadding", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget2xCornerRadius { *this, { .key = "palvo.widget2xCornerRadius", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget3xContentPadding { *this, { .key = "palvo.widget3xContentPadding", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget3xCornerRadius { *this, { .key = "palvo.widget3xCornerRadius", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget4xContentPadding { *this, { .key = "palvo.widget4xContentPadding", .marking = M::markWhenPresent } };
    Setting<std::optional<double>> widget4xCornerRadius { *this, { .key = "palvo.widget4xCornerRadius", .marking = M::markWhenPresent } };

    // Window chrome. A per-corner radius set back to none stays marked while it inherits.
    Setting<double> windowCornerRadius { *this, { .key = "palvo.windowCornerRadius", .defaultValue = 24, .marking = M::mark } };
    Setting<std::optional<double>> windowCornerRadiusTopLeading { *this, { .key = "palvo.windowCornerRadiusTopLeading", .marking = M::mark } };
    Setting<std::optional<double>> windowCornerRadiusTopTrailing { *this, { .key = "palvo.windowCornerRadiusTopTrailing", .marking = M::mark } };
    Setting<std::optional<double>> windowCornerRadiusBottomLeading { *this, { .key = "palvo.windowCornerRadiusBottomLeading", .marking = M::mark } };
    Setting<std::optional<double>> windowCornerRadiusBottomTrailing { *this, { .key = "palvo.windowCornerRadiusBottomTrailing", .marking = M::mark } };
    Setting<double> windowContentInsetTop { *this, { .key = "palvo.windowContentInsetTop", .defaultValue = 2, .marking = M::mark } };
    Setting<double> windowContentInsetLeading { *this, { .key = "palvo.windowContentInsetLeading", .defaultValue = 2, .marking = M::mark } };
    Setting<double> windowContentInsetBottom { *this, { .key = "palvo.windowContentInsetBottom", .defaultValue = 2, .marking = M::mark } };
    Setting<double> windowContentInsetTrailing { *this, { .key = "palvo.windowContentInsetTrailing", .defaultValue = 2, .marking = M::mark } };
    Setting<DockClipShape> windowClipShape { *this, { .key = "palvo.windowClipShape", .defaultValue = DockClipShape::rounded, .marking = M::mark } };
    Setting<std::optional<DockColor>> windowTintColor { *this, { .key = "palvo.windowTintColor", .marking = M::markWhenPresent } };
    Setting<double> windowTintOpacity { *this, { .key = "palvo.windowTintOpacity", .defaultValue = 0.22, .marking = M::mark } };
    Setting<bool> disablesGlassLook { *this, { .key = "palvo.disablesGlassLook", .defaultValue = false, .marking = M::mark } };
    Setting<std::optional<DockColor>> windowBorderColor { *this, { .key = "palvo.windowBorderColor", .marking = M::markWhenPresent } };
    Setting<double> windowBorderWidth { *this, { .key = "palvo.windowBorderWidth", .defaultValue = 1, .marking = M::mark, .loadRule = atLeast(0) } };
    Setting<std::optional<DockColor>> iconShadowColor { *this, { .key = "palvo.iconShadowColor", .marking = M::markWhenPresent } };
    Setting<double> iconShadowRadius { *this, { .key = "palvo.iconShadowRadius", .defaultValue = 4, .marking = M::mark, .loadRule = atLeast(0) } };
    Setting<double> iconShadowOpacity { *this, { .key = "palvo.iconShadowOpacity", .defaultValue = 0.5, .marking = M::mark, .loadRule = within(0, 1) } };
    Setting<std::optional<QString>> windowBackgroundImagePath { *this, { .key = "palvo.windowBackgroundImagePath", .marking = M::markWhenPresent } };
    Setting<DockBackgroundImageMode> windowBackgroundImageMode { *this, { .key = "palvo.windowBackgroundImageMode", .defaultValue = DockBackgroundImageMode::fill, .marking = M::mark } };

    // Window behaviour and behaviour.
    Setting<DockWindowPosition> windowPosition { *this, { .key = "palvo.windowPosition", .defaultValue = DockWindowPosition::system, .didChange = [this] { syncSystemDockOrientation(); } } };
    Setting<DockWindowDisplayTarget> windowDisplayTarget { *this, { .key = "palvo.windowDisplayTarget", .defaultValue = DockWindowDisplayTarget::primaryDisplay } };
    Setting<DockWindowSpaceBehavior> windowSpaceBehavior { *this, { .key = "palvo.windowSpaceBehavior", .defaultValue = DockWindowSpaceBehavior::allSpaces } };
    Setting<bool> autohidesWindow { *this, { .key = "palvo.autohidesWindow", .defaultValue = false } };
    Setting<bool> showsAppBadges { *this, { .key = "palvo.showsAppBadges", .defaultValue = true } };
    Setting<bool> opensAtLogin { *this, { .key = "palvo.opensAtLogin", .computedDefault = [] { return loginItemIsEnabled(); }, .didChange = [this] { applyOpensAtLoginToLoginItem(); } } };
    Setting<double> autohideWindowDelay { *this, { .key = "palvo.autohideWindowDelay", .defaultValue = 0.5, .loadRule = atLeast(0), .assignRule = atLeast(0) } };
    Setting<MaximizedWindowBehavior> maximizedWindowBehavior { *this, { .key = "palvo.maximizedWindowBehavior", .defaultValue = MaximizedWindowBehavior::ignore } };
    Setting<double> fullscreenRevealDelay { *this, { .key = "palvo.fullscreenRevealDelay", .defaultValue = 0.5, .loadRule = atLeast(0), .assignRule = atLeast(0) } };
    Setting<double> windowPreviewHoverDelay { *this, { .key = "palvo.windowPreviewHoverDelay", .defaultValue = 1.0, .loadRule = atLeast(0), .assignRule = atLeast(0) } };
    Setting<WindowSwitcherLayout> windowPreviewLayout { *this, { .key = "palvo.windowPreviewLayout", .defaultValue = WindowSwitcherLayout::auto_ } };
    Setting<bool> hidesSystemDock { *this, { .key = "palvo.hidesSystemDock", .defaultValue = true, .didChange = [this] { applyHidesSystemDock(); } } };
    Setting<DockOverflowBehavior> overflowBehavior { *this, { .key = "palvo.overflowBehavior", .defaultValue = DockOverflowBehavior::rescale } };
    Setting<DockWindowAxisSizing> windowAxisSizing { *this, { .key = "palvo.windowAxisSizing", .defaultValue = DockWindowAxisSizing::fitContent, .marking = M::mark } };
    Setting<bool> enablesWidgetHoverPreview { *this, { .key = "palvo.enablesWidgetHoverPreview", .defaultValue = true } };
    Setting<std::set<TileSpan>> widgetHoverPreviewSpans { *this, { .key = "palvo.widgetHoverPreviewSpans", .defaultValue = std::set<TileSpan>(kAllTileSpans.begin(), kAllTileSpans.end()) } };
    Setting<double> widgetHoverPreviewDelay { *this, { .key = "palvo.widgetHoverGrowDelay", .defaultValue = 1.0, .loadRule = atLeast(0), .assignRule = atLeast(0) } };
    Setting<bool> showsActivePinnedSeparator { *this, { .key = "palvo.showsActivePinnedSeparator", .defaultValue = true, .marking = M::mark } };
    Setting<bool> showsRunningApps { *this, { .key = "palvo.showsRunningApps", .defaultValue = true } };
    Setting<AppTileFrontmostClickBehavior> appTileFrontmostClickBehavior { *this, { .key = "palvo.appTileFrontmostClickBehavior", .defaultValue = AppTileFrontmostClickBehavior::none } };
    Setting<bool> showsMinimizedWindows { *this, { .key = "palvo.showsMinimizedWindows", .defaultValue = true } };
    Setting<bool> hidesDuringFullscreen { *this, { .key = "palvo.hidesDuringFullscreen", .defaultValue = true } };
    Setting<bool> enablesShelveMode { *this, { .key = "palvo.enablesShelveMode", .defaultValue = false } };
    Setting<bool> shelveHidesFinder { *this, { .key = "palvo.shelveHidesFinder", .defaultValue = true } };
    Setting<bool> shelveHidesTrash { *this, { .key = "palvo.shelveHidesTrash", .defaultValue = true } };
    Setting<bool> hidesRecentApps { *this, { .key = "palvo.hidesRecentApps", .defaultValue = false } };
    Setting<bool> hidesProfileStrip { *this, { .key = "palvo.hidesProfileStrip", .defaultValue = false } };

    // Running indicator and dividers.
    Setting<DockTileIndicatorShape> activeIndicatorShape { *this, { .key = "palvo.activeIndicatorShape", .defaultValue = DockTileIndicatorShape::dot, .marking = M::mark } };
    Setting<std::optional<QString>> activeIndicatorImagePath { *this, { .key = "palvo.activeIndicatorImagePath", .marking = M::markWhenPresent } };
    Setting<std::optional<DockColor>> activeIndicatorColor { *this, { .key = "palvo.activeIndicatorColor", .marking = M::markWhenPresent } };
    Setting<std::optional<QString>> dividerImagePath { *this, { .key = "palvo.dividerImagePath", .marking = M::markWhenPresent } };
    Setting<std::optional<QString>> leftDividerImagePath { *this, { .key = "palvo.leftDividerImagePath", .marking = M::markWhenPresent } };
    Setting<std::optional<QString>> rightDividerImagePath { *this, { .key = "palvo.rightDividerImagePath", .marking = M::markWhenPresent } };
    Setting<bool> mirrorsLeftDividerOnRight { *this, { .key = "palvo.mirrorsLeftDividerOnRight", .defaultValue = false, .marking = M::mark } };
    Setting<double> activeIndicatorOffset { *this, { .key = "palvo.activeIndicatorOffset", .defaultValue = 0, .marking = M::mark } };
    Setting<double> activeIndicatorScale { *this, { .key = "palvo.activeIndicatorScale", .defaultValue = 1, .marking = M::mark, .loadRule = atLeast(0.25) } };
    Setting<double> dividerPaddingFraction { *this, { .key = "palvo.dividerPaddingFraction", .defaultValue = 0.25, .marking = M::mark, .loadRule = within(0, 0.5) } };
    Setting<double> dividerImageScale { *this, { .key = "palvo.dividerImageScale", .defaultValue = 1, .marking = M::mark, .loadRule = atLeast(0.25) } };
    Setting<double> dividerOffset { *this, { .key = "palvo.dividerOffset", .defaultValue = 0, .marking = M::mark } };
    Setting<double> dividerOpacity { *this, { .key = "palvo.dividerOpacity", .defaultValue = 1, .marking = M::mark, .loadRule = within(0, 1) } };
    Setting<std::optional<DockColor>> dividerColor { *this, { .key = "palvo.dividerColor", .marking = M::markWhenPresent } };

    // Icon overrides, tile icons and hidden applications.
    Setting<std::vector<AppIconOverride>> appIconOverrides { *this, { .key = "palvo.appIconOverrides" } };
    Setting<std::vector<TrashIconOverride>> trashIconOverrides { *this, { .key = "palvo.trashIconOverrides" } };
    Setting<std::vector<FolderIconOverride>> folderIconOverrides { *this, { .key = "palvo.folderIconOverrides" } };
    Setting<std::optional<QString>> launchpadIconPath { *this, { .key = "palvo.launchpadIconPath" } };
    Setting<std::optional<double>> launchpadIconPaddingFraction { *this, { .key = "palvo.launchpadIconPaddingFraction" } };
    Setting<std::optional<QString>> startMenuIconPath { *this, { .key = "palvo.startMenuIconPath" } };
    Setting<std::optional<double>> startMenuIconPaddingFraction { *this, { .key = "palvo.startMenuIconPaddingFraction" } };
    // Always without empty texts and repeats, sorted in the user's case-insensitive order.
    Setting<QStringList> hiddenAppBundleIdentifiers { *this, { .key = "palvo.hiddenAppBundleIdentifiers", .loadRule = normalizedHiddenApps, .assignRule = normalizedHiddenApps, .didChange = [this] { hiddenAppsDidChange(); } } };

    // Grouped opened applications, launchpad, start menu and window switcher.
    Setting<bool> showsGroupedOpenedAppsInDock { *this, { .key = "palvo.showsGroupedOpenedAppsInDock", .defaultValue = true } };
    Setting<bool> showsGroupedOpenedAppsBackdrop { *this, { .key = "palvo.showsGroupedOpenedAppsBackdrop", .defaultValue = true } };
    Setting<bool> enablesLaunchpadOverlay { *this, { .key = "palvo.enablesLaunchpadOverlay", .defaultValue = true } };
    Setting<bool> enablesStartMenuOverlay { *this, { .key = "palvo.enablesStartMenuOverlay", .defaultValue = true } };
    Setting<bool> opensStartMenuFromFinderTile { *this, { .key = "palvo.opensStartMenuFromFinderTile", .defaultValue = false } };
    Setting<double> launchpadOverlayTransparency { *this, { .key = "palvo.launchpadOverlayTransparency", .defaultValue = 0.75, .loadRule = within(0, 1), .assignRule = within(0, 1), .accepts = isNumber() } };
    Setting<qint64> launchpadGridColumnCount { *this, { .key = "palvo.launchpadGridColumnCount", .defaultValue = 7, .loadRule = atLeastInteger(1), .assignRule = atLeastInteger(1) } };
    Setting<qint64> launchpadGridRowCount { *this, { .key = "palvo.launchpadGridRowCount", .defaultValue = 5, .loadRule = atLeastInteger(1), .assignRule = atLeastInteger(1) } };
    Setting<double> launchpadBaseIconSize { *this, { .key = "palvo.launchpadBaseIconSize", .defaultValue = 128, .loadRule = within(48, 192), .assignRule = within(48, 192), .accepts = isNumber() } };
    Setting<double> launchpadColumnSpacing { *this, { .key = "palvo.launchpadColumnSpacing", .defaultValue = 96, .loadRule = within(0, 96), .assignRule = within(0, 96), .accepts = isNumber() } };
    Setting<std::optional<QString>> launchpadBackgroundImagePath { *this, { .key = "palvo.launchpadBackgroundImagePath" } };
    Setting<bool> launchpadBackgroundBlursImage { *this, { .key = "palvo.launchpadBackgroundBlursImage", .defaultValue = true } };
    Setting<LaunchpadLayoutAxis> launchpadLayoutAxis { *this, { .key = "palvo.launchpadLayoutAxis", .computedDefault = [] { return defaultLaunchpadLayoutAxis(); } } };
    Setting<LaunchpadSortMode> launchpadSortMode { *this, { .key = "palvo.launchpadSortMode", .defaultValue = LaunchpadSortMode::manual } };
    Setting<KeyboardShortcut> launchpadShortcut { *this, { .key = "palvo.launchpadShortcut", .defaultValue = KeyboardShortcut::unset() } };
    Setting<bool> enablesWindowSwitcher { *this, { .key = "palvo.enablesWindowSwitcher", .defaultValue = true } };
    Setting<bool> includesMinimizedWindows { *this, { .key = "palvo.includesMinimizedWindows", .defaultValue = true } };
    Setting<KeyboardShortcut> windowSwitcherShortcut { *this, { .key = "palvo.windowSwitcherShortcut", .defaultValue = KeyboardShortcut::optionTab() } };
    Setting<bool> showsWindowSwitcherFocusPreview { *this, { .key = "palvo.showsWindowSwitcherFocusPreview", .defaultValue = true } };
    Setting<WindowSwitcherPreviewMode> windowSwitcherPreviewMode { *this, { .key = "palvo.windowSwitcherPreviewMode", .defaultValue = WindowSwitcherPreviewMode::inPlace } };
    Setting<WindowSwitcherLayout> windowSwitcherLayout { *this, { .key = "palvo.windowSwitcherLayout", .defaultValue = WindowSwitcherLayout::auto_ } };
    Setting<std::uint16_t> switcherMinimizeKeyCode { *this, { .key = "palvo.switcherMinimizeKeyCode", .defaultValue = 46 } };
    Setting<std::uint16_t> switcherCloseKeyCode { *this, { .key = "palvo.switcherCloseKeyCode", .defaultValue = 13 } };
    Setting<std::uint16_t> switcherZoomKeyCode { *this, { .key = "palvo.switcherZoomKeyCode", .defaultValue = 6 } };

    // The dock's content. The legacy list follows the pinned items; when no pinned items
    // are stored, they are built from it.
    Setting<QStringList> pinnedAppBundleIdentifiers { *this, { .key = "palvo.pinnedAppBundleIdentifiers" } };
    Setting<std::vector<PinnedTileItem>> pinnedItems { *this, { .key = "palvo.pinnedItems", .computedDefault = [this] { return pinnedItemsFromLegacyList(); }, .didChange = [this] { pinnedItemsDidChange(); } } };
    Setting<std::vector<WidgetPlacement>> widgetPlacements { *this, { .key = "palvo.widgetPlacements", .didChange = [this] { widgetPlacementsDidChange(); } } };
    Setting<std::vector<AppWidgetDisplay>> appWidgetDisplays { *this, { .key = "palvo.appWidgetDisplays", .didChange = [this] { appWidgetDisplaysDidChange(); } } };
    Setting<std::vector<TrailingTileItem>> trailingItems { *this, { .key = "palvo.trailingItems", .didChange = [this] { trailingItemsDidChange(); } } };
    Setting<bool> hasSeenDockEditorHint { *this, { .key = "palvo.hasSeenDockEditorHint", .defaultValue = false } };

    // Addresses of the web services the widgets read (none: the public service).
    Setting<std::optional<QString>> lyricsServiceAddress { *this, { .key = "palvo.lyricsServiceAddress" } };
    Setting<std::optional<QString>> weatherServiceAddress { *this, { .key = "palvo.weatherServiceAddress" } };
    // The reverse geocoding that names the weather's place (a Nominatim-compatible service).
    Setting<std::optional<QString>> geocodingServiceAddress { *this, { .key = "palvo.geocodingServiceAddress" } };

    // True only while `opensAtLogin` is made to match the login item.
    Tracked<bool> isSyncingOpenAtLoginPreference { registrar_, false };
    // True only while a profile is applied: layout changes are then not written back.
    Tracked<bool> isApplyingProfile { registrar_, false };

    // ---- Theme-aware values ----
    // Each is computed on every read from the stored setting, its override mark and the
    // active theme; all three are tracked reads.
    //
    // Form A (never-absent settings): the user's value when the key is marked, else the
    // theme's usable value, else the stored value. Form B (optional settings): the user's
    // value when the key is marked and a value is stored, else the theme's usable value,
    // else a fixed fallback (never the stored value). A clamp applies, in form A, to
    // whichever value was picked, and in form B to the user's or the theme's value only.

    DockWindowAxisSizing effectiveWindowAxisSizing() const;
    bool effectiveShowsActivePinnedSeparator() const;

    double effectiveTileVerticalPadding() const;
    double effectiveTileSpacing() const;
    DockClipShape effectiveTileClipShape() const;
    double effectiveTileIconPadding() const;
    double effectiveTileHoverOpacity() const;
    double effectiveTileHoverScale() const;
    std::optional<SymbolicColor> effectiveTileHoverBackgroundColor() const;
    std::optional<QUrl> effectiveTileHoverBackgroundImageURL() const;
    double effectiveTileHoverBackgroundOpacity() const;
    double effectiveTileHoverBackgroundCornerRadius() const;
    std::optional<SymbolicColor> effectiveTileActiveBackgroundColor() const;
    std::optional<QUrl> effectiveTileActiveBackgroundImageURL() const;
    double effectiveTileActiveBackgroundOpacity() const;
    double effectiveTileActiveBackgroundCornerRadius() const;
    std::optional<double> effectiveWidgetContentPadding(TileSpan span) const;
    std::optional<double> effectiveWidgetCornerRadius(TileSpan span) const;
    // The active theme's values for widgets of that width, if it has any.
    std::optional<ThemeWidgetSpan> activeThemeWidgetSpan(TileSpan span) const;

    double effectiveWindowCornerRadius() const;
    // Per corner: the user's or the theme's corner (at least 0), else the effective
    // uniform radius unchanged.
    double effectiveWindowCornerRadiusTopLeading() const;
    double effectiveWindowCornerRadiusTopTrailing() const;
    double effectiveWindowCornerRadiusBottomLeading() const;
    double effectiveWindowCornerRadiusBottomTrailing() const;
    double effectiveWindowContentInsetTop() const;
    double effectiveWindowContentInsetLeading() const;
    double effectiveWindowContentInsetBottom() const;
    double effectiveWindowContentInsetTrailing() const;
    DockClipShape effectiveWindowClipShape() const;
    // Never none: the window background colour blended 0.18 toward black by default.
    SymbolicColor effectiveWindowTintColor() const;
    double effectiveWindowTintOpacity() const;
    bool effectiveDisablesGlassLook() const;
    std::optional<SymbolicColor> effectiveWindowBorderColor() const;
    double effectiveWindowBorderWidth() const;
    std::optional<SymbolicColor> effectiveIconShadowColor() const;
    double effectiveIconShadowRadius() const;
    double effectiveIconShadowOpacity() const;
    std::optional<QUrl> effectiveWindowBackgroundImageURL() const;
    DockBackgroundImageMode effectiveWindowBackgroundImageMode() const;
    DockTileIndicatorShape effectiveActiveIndicatorShape() const;
    std::optional<QUrl> effectiveActiveIndicatorImageURL() const;
    // Never none: the label colour by default.
    SymbolicColor effectiveActiveIndicatorColor() const;
    double effectiveActiveIndicatorOffset() const;
    double effectiveActiveIndicatorScale() const;
    // The centre divider image; the left and right ones fall back to it, and while
    // mirroring is on the right one is the left one.
    std::optional<QUrl> effectiveDividerImageURL() const;
    std::optional<QUrl> effectiveLeftDividerImageURL() const;
    std::optional<QUrl> effectiveRightDividerImageURL() const;
    bool effectiveMirrorsLeftDividerOnRight() const;
    double effectiveDividerPaddingFraction() const;
    double effectiveDividerImageScale() const;
    double effectiveDividerOffset() const;
    double effectiveDividerOpacity() const;
    std::optional<SymbolicColor> effectiveDividerColor() const;

    // The five colours as theme colours, for writing the current look into a theme: the
    // user's colour as components when marked and stored, else the theme's colour as
    // written, else none.
    std::optional<ThemeColor> effectiveWindowTintThemeColor() const;
    std::optional<ThemeColor> effectiveActiveIndicatorThemeColor() const;
    std::optional<ThemeColor> effectiveWindowBorderThemeColor() const;
    std::optional<ThemeColor> effectiveIconShadowThemeColor() const;
    std::optional<ThemeColor> effectiveDividerThemeColor() const;

    enum class DividerSlot { left, center, right };
    struct DividerImage {
        QUrl url;
        bool mirrored = false;
        bool operator==(const DividerImage&) const = default;
    };
    // The image a divider tile in `slot` shows.
    std::optional<DividerImage> dividerImage(DividerSlot slot) const;

    // ---- Content operations ----

    std::optional<AppIconOverride> appIconOverride(const QString& bundleIdentifier) const;
    // The user's icon for the application when its file exists, else the active theme's.
    std::optional<QUrl> appIconURL(const QString& bundleIdentifier) const;
    void setAppIconOverride(const QString& bundleIdentifier, const QString& iconPath, std::optional<double> paddingFraction);
    void setAppIconOverridePaddingFraction(const QString& bundleIdentifier, std::optional<double> paddingFraction);
    void removeAppIconOverride(const QString& bundleIdentifier);
    std::optional<TrashIconOverride> trashIconOverride(TrashIconState state) const;
    void setTrashIconOverride(TrashIconState state, const QString& iconPath, std::optional<double> paddingFraction);
    void setTrashIconOverridePaddingFraction(TrashIconState state, std::optional<double> paddingFraction);
    void removeTrashIconOverride(TrashIconState state);
    std::optional<FolderIconOverride> folderIconOverride(const QString& folderPath) const;
    void setFolderIconOverride(const QString& folderPath, const QString& iconPath, std::optional<double> paddingFraction);
    void setFolderIconOverridePaddingFraction(const QString& folderPath, std::optional<double> paddingFraction);
    void removeFolderIconOverride(const QString& folderPath);
    std::optional<QUrl> launchpadIconURL() const;
    std::optional<QUrl> startMenuIconURL() const;
    double effectiveStartMenuIconPaddingFraction() const;

    // The application's own identifier is always hidden.
    bool isAppHidden(const QString& bundleIdentifier) const;
    void setAppHidden(const QString& bundleIdentifier, bool hidden);
    static QString ownBundleIdentifier();

    // Takes over a profile's layout without writing it back into any profile.
    void applyProfile(const DockProfile& profile);

    // ---- Resets ----

    // Every appearance setting back to its default, then the override marks cleared.
    void resetAppearance();
    // The behaviour settings back to their defaults (launch at login on, the system Dock
    // hidden, the window previews' delay and layout included), then the override marks
    // cleared, so that an active theme shows through again.
    void resetBehavior();

    // ---- Behaviour operations ----

    // Writes the dock's edge into the hidden system Dock's preferences and relaunches it.
    void syncSystemDockOrientation();
    // On the first run (nothing stored), turns launch at login on.
    void applyOpensAtLoginDefault();
    // Makes `opensAtLogin` match the login item without touching the login item.
    void syncOpensAtLoginFromLoginItem();

    // The settings in declaration order (for tools and tests).
    const std::vector<SettingBase*>& settings() const { return settings_; }

private:
    ObservationRegistrar& registrar() override { return registrar_; }
    UserDefaults& defaults() override { return defaults_; }
    void addSetting(SettingBase* setting) override { settings_.push_back(setting); }

    void load();
    std::vector<PinnedTileItem> pinnedItemsFromLegacyList() const;
    static QStringList normalizedHiddenApps(const QStringList& identifiers);
    static bool loginItemIsEnabled();
    static LaunchpadLayoutAxis defaultLaunchpadLayoutAxis();

    void applyOpensAtLoginToLoginItem();
    void applyHidesSystemDock();
    void hiddenAppsDidChange();
    void pinnedItemsDidChange();
    void widgetPlacementsDidChange();
    void appWidgetDisplaysDidChange();
    void trailingItemsDidChange();
    // Another process changed these keys: their settings take the stored values in.
    void takeInOutsideChanges(const QStringList& keys);

    Cancellable outsideChanges_;
};

} // namespace palvo
