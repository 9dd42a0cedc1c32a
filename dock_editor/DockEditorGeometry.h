#pragma once

#include "dock_editor/DockEditorGallery.h"
#include "dock_model/Tile.h"
#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

#include <optional>

namespace palvo {

// The smallest rectangle with whole-number edges that holds the rectangle (origin
// rounded down, far edges rounded up); empty and null rectangles give the zero rectangle.
Rect integralRect(const Rect& rect);

// ---- The editor overlay over the dock's screen ----

struct DockEditorOverlayFrame {
    // The overlay window's frame, in the screen space (y up).
    Rect overlay;
    // The part of the dock window inside the overlay, in the overlay's coordinates with
    // the origin at its top-left corner; zero when none.
    Rect dockFrame;
    bool operator==(const DockEditorOverlayFrame&) const = default;
};

// The dock's screen (its whole frame; none gives the zero rectangle) less the band of the
// dock window's thickness along the dock's edge, and the part of the dock window that
// still lies inside that (a dock window that keeps a gap to its screen edge).
DockEditorOverlayFrame dockEditorOverlayFrame(std::optional<Rect> screenFrame, ResolvedDockWindowPosition edge, std::optional<Rect> dockWindowFrame);

// How far the dock window reaches into the overlay across the dock's edge: the dock
// frame's width at a side edge, its height at the bottom or top; never negative.
double dockEditorDockThickness(const Rect& dockFrame, ResolvedDockWindowPosition edge);

// The gallery panel for an overlay of that size: never narrower than 680 or lower than
// 432, at most 1120 wide (960 beside a side dock) and 720 high.
Size dockEditorPanelSize(Size overlay, ResolvedDockWindowPosition edge, double dockThickness);

// Where the panel stands in the overlay (top-left origin): against the dock's edge, inset
// by the dock's thickness (28 more at the bottom), centred along the edge.
Rect dockEditorPanelFrame(Size overlay, ResolvedDockWindowPosition edge, double dockThickness);

struct DockEditorPanelCorners {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    bool operator==(const DockEditorPanelCorners&) const = default;
};
// 30 on the corners away from the dock, square at the dock.
DockEditorPanelCorners dockEditorPanelCorners(ResolvedDockWindowPosition edge);

// ---- The edit-mode hint chip ----

inline constexpr double kDockEditorHintChipGap = 10;
inline constexpr double kDockEditorHintChipMargin = 8;
inline constexpr Size kDockEditorHintChipMinimumSize { 300, 44 };

// The chip's frame beside the dock window (screen space, y up): on the screen side of the
// dock, 10 away from it, centred on it, kept 8 inside the visible frame. None when the
// visible frame is empty.
std::optional<Rect> dockEditorHintChipFrame(Size fittingSize, const Rect& visibleFrame, ResolvedDockWindowPosition edge, const Rect& dockWindowFrame);

// ---- Previews of gallery items ----

enum class DockEditorPreviewScale { card, detail };

struct DockEditorPreviewMetrics {
    double tileSize;
    double minimumHeight;
    double utilityWidth;
    double smartStackWidth;
    double utilitySpacing;
};
DockEditorPreviewMetrics dockEditorPreviewMetrics(DockEditorPreviewScale scale);

// The size of an item's picture: a tile T square for the launchpad and the start menu,
// the utility width or the smart-stack width by T, and n tiles by T for a widget at its
// resolved width (one without).
Size dockEditorPreviewSize(const DockEditorGalleryItem& item, std::optional<TileSpan> selectedSpan, DockEditorPreviewScale scale);
// Half the height for circular tiles; else the smaller of half the height and 0.22 of it.
double dockEditorPreviewCornerRadius(double height, DockClipShape clipShape);

// The tile a card draws with the dock's own tile views: a launchpad or start-menu tile,
// a widget at its resolved width with the id "editor-preview:" + the item's id, or the
// smart stack of the smart-stack widgets ("editor-preview:smart-stack"). None for the
// spacer, flexible spacer and divider, which are drawn as a small scene.
std::optional<Tile> dockEditorPreviewTile(const DockEditorGalleryItem& item, std::optional<TileSpan> selectedSpan);

} // namespace palvo
