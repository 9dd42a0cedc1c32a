#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"
#include "settings_store/model/SymbolicColor.h"

#include <QColor>

#include <array>
#include <optional>

namespace palvo {

// The dock's background (the chrome): its size, corners, border and background image,
// as the root view draws them.

// The four corner radii, leading = left, trailing = right.
struct ChromeCornerRadii {
    double topLeading = 0;
    double topTrailing = 0;
    double bottomTrailing = 0;
    double bottomLeading = 0;
    bool operator==(const ChromeCornerRadii&) const = default;
    double largest() const;
};

// Half the dock's thickness (tile plus padding on both sides, at the content scale):
// no corner is rounder than that.
double chromeCornerRadiusLimit(double effectiveTileSize, double contentScale, double tileVerticalPadding);
// Each configured radius, no larger than the limit.
ChromeCornerRadii chromeCornerRadii(double limit, const ChromeCornerRadii& configured);

// Where the chrome stands in the root view of `hostSize`: a chrome size (already
// lengthened by magnification) rests against the dock's screen edge, centred along it;
// without one the chrome fills the view. Top-left coordinates, y down.
Rect chromeRect(Size hostSize, std::optional<Size> chromeFrameSize, ResolvedDockWindowPosition edge);

// Size changes of the chrome animate, except while magnification follows the pointer.
bool chromeResizeAnimates(bool magnificationEnabled, bool pointerPresent);

// The chrome's outline, drawn inside the shape.
struct ChromeBorder {
    enum class Kind { none, solid, glassGradient };
    Kind kind = Kind::none;
    std::optional<SymbolicColor> color; // solid only
    double width = 0;
    bool operator==(const ChromeBorder&) const = default;
};
// A set colour gives a solid border of the width (none at 0 or below); without a colour
// the glass look draws a 1-point gradient border; with the glass look off, nothing.
ChromeBorder chromeBorder(const std::optional<SymbolicColor>& color, double width, bool disablesGlassLook);

// The glass look's border gradient, top-leading to bottom-trailing: white at these
// opacities, evenly spaced.
inline constexpr std::array<double, 5> kGlassBorderGradientOpacities { 0.35, 0.12, 0.05, 0.12, 0.28 };

// The platform glass behind the chrome: where the system offers it and the glass look is
// on. Elsewhere the window's own background blur (where the compositor offers it) lies
// behind the chrome.
bool chromeGlassLayerApplies(bool disablesGlassLook, bool platformGlassAvailable);

// Background image: artwork made for a bottom dock is turned to run along a side dock
// (degrees, clockwise positive as on screen) and laid out in a frame with the sides
// swapped for a vertical dock.
double chromeBackgroundImageRotation(ResolvedDockWindowPosition edge);
Size chromeBackgroundImageFrame(Size space, ResolvedDockWindowPosition edge);
// The end caps of a three-slice sprite: max(min(height, width / 3), 1) points.
double chromeSpriteCapWidth(Size imageSize);

} // namespace palvo
