/*
 * Pure functions that turn sizes, the dock's edge and settings into the values the chrome is drawn
 * with. None keeps state; the one order to respect is that chromeCornerRadii takes its limit as an
 * argument, so chromeCornerRadiusLimit comes first.
 */
#include "dock_window/ChromeGeometry.h"

#include <algorithm>

namespace palvo {

double ChromeCornerRadii::largest() const
{
    return std::max({ topLeading, topTrailing, bottomTrailing, bottomLeading });
}

double chromeCornerRadiusLimit(double effectiveTileSize, double contentScale, double tileVerticalPadding)
{
    // A tile of 48 at scale 1.5 with padding 6 gives (72 + 18) * 0.5 = 45.
    return (effectiveTileSize * contentScale + 2 * tileVerticalPadding * contentScale) * 0.5;
}

ChromeCornerRadii chromeCornerRadii(double limit, const ChromeCornerRadii& configured)
{
    // Filled by position, so the order must follow the struct's fields. Only the upper side is
    // bounded: a negative radius passes through.
    return { std::min(limit, configured.topLeading), std::min(limit, configured.topTrailing),
        std::min(limit, configured.bottomTrailing), std::min(limit, configured.bottomLeading) };
}

Rect chromeRect(Size hostSize, std::optional<Size> chromeFrameSize, ResolvedDockWindowPosition edge)
{
    if (!chromeFrameSize)
        return Rect { 0, 0, hostSize.width, hostSize.height };
    const double w = chromeFrameSize->width;
    const double h = chromeFrameSize->height;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        return Rect { 0, (hostSize.height - h) / 2, w, h };
    case ResolvedDockWindowPosition::right:
        return Rect { hostSize.width - w, (hostSize.height - h) / 2, w, h };
    case ResolvedDockWindowPosition::top:
        return Rect { (hostSize.width - w) / 2, 0, w, h };
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    // Bottom: a 600 x 80 chrome in a 1000 x 200 host lands at (200, 120). A chrome longer than the
    // host gets a negative offset and overhangs both ends equally.
    return Rect { (hostSize.width - w) / 2, hostSize.height - h, w, h };
}

bool chromeResizeAnimates(bool magnificationEnabled, bool pointerPresent)
{
    return !(magnificationEnabled && pointerPresent);
}

ChromeBorder chromeBorder(const std::optional<SymbolicColor>& color, double width, bool disablesGlassLook)
{
    if (color) {
        const double w = std::max(width, 0.0);
        if (w > 0)
            return { ChromeBorder::Kind::solid, color, w };
        // A set colour without a positive width ends here and does not fall back to the glass
        // gradient.
        return {};
    }
    if (!disablesGlassLook)
        return { ChromeBorder::Kind::glassGradient, std::nullopt, 1.0 };
    return {};
}

bool chromeGlassLayerApplies(bool disablesGlassLook, bool platformGlassAvailable)
{
    return !disablesGlassLook && platformGlassAvailable;
}

double chromeBackgroundImageRotation(ResolvedDockWindowPosition edge)
{
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        return 90;
    case ResolvedDockWindowPosition::right:
        return -90;
    case ResolvedDockWindowPosition::top:
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return 0;
}

Size chromeBackgroundImageFrame(Size space, ResolvedDockWindowPosition edge)
{
    const bool vertical = edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right;
    // An 80 x 600 side dock gives a 600 x 80 frame, which fills the space once turned by 90
    // degrees.
    return vertical ? Size { space.height, space.width } : space;
}

double chromeSpriteCapWidth(Size imageSize)
{
    // A 300 x 40 image gives 40, a 90 x 40 one gives 30; an empty image still gives 1.
    return std::max(std::min(imageSize.height, imageSize.width / 3), 1.0);
}

} // namespace palvo
