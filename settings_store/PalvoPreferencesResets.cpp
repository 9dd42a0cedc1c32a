// The appearance and behaviour resets. Both go through each setting's own write, so
// every change is written, marked or unmarked and followed by its side effects exactly
// as a change the user made.
#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {
template <class... Settings>
void resetToDefaults(Settings&... settings)
{
    (settings.set(settings.defaultValue()), ...);
}
} // namespace

void PalvoPreferences::resetAppearance()
{
    resetToDefaults(disablesGlassLook, activeIndicatorShape, activeIndicatorImagePath, activeIndicatorColor,
        activeIndicatorOffset, activeIndicatorScale, dividerImagePath, leftDividerImagePath, rightDividerImagePath,
        mirrorsLeftDividerOnRight, dividerPaddingFraction, dividerOffset, dividerImageScale, dividerOpacity, dividerColor,
        tileClipShape, tileVerticalPadding, tileSpacing, tileIconPadding, tileHoverOpacity, tileHoverScale,
        tileHoverBackgroundColor, tileHoverBackgroundImagePath, tileHoverBackgroundOpacity, tileHoverBackgroundCornerRadius,
        tileActiveBackgroundColor, tileActiveBackgroundImagePath, tileActiveBackgroundOpacity,
        tileActiveBackgroundCornerRadius, widget1xContentPadding, widget1xCornerRadius, widget2xContentPadding,
        widget2xCornerRadius, widget3xContentPadding, widget3xCornerRadius, widget4xContentPadding, widget4xCornerRadius,
        iconShadowColor, iconShadowRadius, iconShadowOpacity, windowClipShape, windowCornerRadius,
        windowCornerRadiusTopLeading, windowCornerRadiusTopTrailing, windowCornerRadiusBottomLeading,
        windowCornerRadiusBottomTrailing, windowContentInsetTop, windowContentInsetLeading, windowContentInsetBottom,
        windowContentInsetTrailing, windowBorderColor, windowBorderWidth, windowBackgroundImagePath,
        windowBackgroundImageMode, windowTintColor, windowTintOpacity);
    clearAppearanceOverrides();
}

void PalvoPreferences::resetBehavior()
{
    resetToDefaults(windowPosition, windowDisplayTarget, windowSpaceBehavior, windowAxisSizing, maximizedWindowBehavior,
        overflowBehavior, autohidesWindow, showsAppBadges, autohideWindowDelay, hidesDuringFullscreen,
        fullscreenRevealDelay, enablesShelveMode, shelveHidesFinder, shelveHidesTrash, hidesRecentApps, showsRunningApps,
        showsMinimizedWindows, showsActivePinnedSeparator, appTileFrontmostClickBehavior, showsGroupedOpenedAppsInDock,
        showsGroupedOpenedAppsBackdrop, enablesWidgetHoverPreview, widgetHoverPreviewSpans, widgetHoverPreviewDelay,
        windowPreviewHoverDelay, windowPreviewLayout);
    opensAtLogin.set(true);
    resetToDefaults(hidesSystemDock);
    // An active theme shows through again, in the behaviour it supplies and in the look:
    // the user's appearance values stay stored, but no longer win over the theme's.
    clearAppearanceOverrides();
}

} // namespace palvo
