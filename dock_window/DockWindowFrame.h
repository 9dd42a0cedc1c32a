#pragma once

#include "dock_window/TileContainerLayout.h"
#include "foundation/Geometry.h"
#include "platform/Screens.h"
#include "settings_store/model/StoredEnumerations.h"

#include <optional>
#include <vector>

namespace palvo {

// The screen the dock stands on. With `displayContainingPointer`: the first screen whose
// frame holds the pointer, else the window's current screen, else the main screen, else
// the first screen. With `primaryDisplay`: the first screen, else the main screen.
std::optional<Screen> dockTargetScreen(const QList<Screen>& screens, DockWindowDisplayTarget target,
    std::optional<Point> pointer, const std::optional<Screen>& windowScreen, const std::optional<Screen>& mainScreen);

// Everything the dock window's frame depends on, read from the settings, the system
// Dock's settings, the tile list and the window itself.
struct DockFrameInputs {
    std::optional<Screen> screen;
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    DockWindowAxisSizing axisSizing = DockWindowAxisSizing::fitContent;
    DockOverflowBehavior overflow = DockOverflowBehavior::rescale;
    double insetTop = 0;
    double insetLeading = 0;
    double insetBottom = 0;
    double insetTrailing = 0;
    double tileSize = 48;           // effective (theme-aware)
    double tileVerticalPadding = 8; // effective
    double tileSpacing = 0;         // effective
    // The dock settings as stored (not theme-aware): the magnification headroom.
    double systemTileSize = 48;
    double largeSize = 64;
    bool magnification = false;
    // The tiles measured: the list the container shows, with any drop previews.
    std::vector<DockLayoutTile> tiles;
    bool hidden = false;

    double minimumWidth = 120;
    double hiddenRevealThickness = 2;
    // The thickness of the top bar; four of them are kept free when the dock overflows.
    double statusBarThickness = 24;
};

// The thickness of the bar along the top of the screen (the space between the top of
// its frame and the top of its visible frame); 0 when there is none.
double screenStatusBarThickness(const Screen& screen);

// The computed frame and what the dock's content is sized with.
struct DockFrame {
    Rect frame;                 // screen space (origin bottom left, y up)
    Rect screenFrame;           // the screen's frame (empty without a screen)
    double contentScale = 1;
    bool compactsWidgets = false;
    Size chromeSize;
    double limit = 0;           // the length the content may take along the edge
    double magnificationHeadroom = 0;

    bool operator==(const DockFrame&) const = default;
};

// The content scale for a content measured `width` × `height`: the limit divided by its
// length along the edge when it is longer, 1 when it fits or scrolls.
double dockContentScale(ResolvedDockWindowPosition edge, DockOverflowBehavior overflow, double width, double height, double limit);
// Whether widgets shrink to one tile: only when rescaling and the content is longer than the limit.
bool dockCompactsWidgets(ResolvedDockWindowPosition edge, DockOverflowBehavior overflow, double width, double height, double limit);

// The whole computation: screen, insets, limit, compaction, content scale, chrome size,
// magnification headroom and the window's frame, visible or pushed across the edge.
DockFrame computeDockFrame(const DockFrameInputs& inputs);

// Where the chrome is on screen: against the screen-edge side of the window, centred
// along the edge, no larger than the window. None before a chrome size exists.
std::optional<Rect> dockChromeScreenFrame(const Rect& windowFrame, Size chromeSize, ResolvedDockWindowPosition edge);

// The duration of an animated frame change: the given one, else 0.22 s times the system
// Dock's autohide time modifier, kept within 0.16 … 0.5 s.
double dockFrameAnimationDuration(std::optional<double> duration, double autohideTimeModifier);

} // namespace palvo
