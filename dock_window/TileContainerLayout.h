#pragma once

#include "dock_model/MagnificationGeometry.h"
#include "dock_model/model/TileSpan.h"
#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QSet>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace palvo {

// ---- What the layout knows of a tile ----

// The kinds of tile content, in the tile model's order.
enum class DockTileKind { app, minimizedWindow, appFolder, launchpad, startMenu, widget, smartStack, folder, spacer,
    flexibleSpacer, divider, trash };

// One tile as the layout sees it: its identity, its kind and, for widgets, smart stacks
// and applications that show a widget, its span. Everything else of the tile is found
// through `sourceIndex` in the list the tiles came from.
struct DockLayoutTile {
    QString id;
    DockTileKind kind = DockTileKind::app;
    std::optional<TileSpan> span;
    QString appFolderIdentifier; // application folders
    int sourceIndex = -1;

    bool operator==(const DockLayoutTile&) const = default;
};

// The tile store's list as the container reads it: every tile in order, and which of
// them make up the pinned and the trailing section.
struct DockTileSnapshot {
    std::vector<DockLayoutTile> tiles;
    QSet<QString> pinnedIDs;
    QSet<QString> trailingIDs;

    bool operator==(const DockTileSnapshot&) const = default;
};

inline const QString kFinderTileID = QStringLiteral("pinned:com.apple.finder");
inline const QString kRunningDividerID = QStringLiteral("divider:running");
inline const QString kTrailingDividerID = QStringLiteral("divider:trailing");
inline const QString kFolderRunningPrefix = QStringLiteral("folder-running:");

inline bool isVerticalEdge(ResolvedDockWindowPosition edge)
{
    return edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right;
}
inline MagnificationAxis mainAxis(ResolvedDockWindowPosition edge)
{
    return isVerticalEdge(edge) ? MagnificationAxis::y : MagnificationAxis::x;
}

// ---- Tile sizes ----

// The length of a tile along the dock for the size `t`: widgets, smart stacks and
// applications showing a widget span k tiles (k × t + (k − 1) × spacing) on a
// horizontal dock unless widgets are compacted; dividers are half a tile; every other
// tile is t.
double tileMainAxisLength(const DockLayoutTile& tile, double t, double spacing, bool compact, bool vertical);

// The frame of a tile drawn at `rendered` (the base size `baseSize` when not magnified):
// a magnified tile grows along the dock and across it by the same amount.
Size tileFrameSize(const DockLayoutTile& tile, double rendered, double baseSize, double thickness, double spacing,
    bool compact, bool vertical);

// The size of a run of tiles laid end to end with `spacing` between them and `endInset`
// at both ends, across the dock as thick as its thickest tile (an empty run: `thickness`
// on a horizontal dock, `t` on a vertical one).
Size tileRunSize(std::span<const DockLayoutTile> tiles, ResolvedDockWindowPosition edge, bool compact, double t,
    double thickness, double spacing, double endInset);

// ---- The tiles the container shows ----

// The store's list rearranged for display: the Finder first, then the pinned run (each
// application folder followed by its running members), then the store's tiles up to
// "divider:trailing" that are neither pinned nor trailing, then the divider and the
// trailing run with the minimized windows placed before the first Trash. Nothing of the
// trailing section shows without "divider:trailing".
std::vector<DockLayoutTile> visibleTiles(const DockTileSnapshot& snapshot);

// A tile that stands, while something is dragged over the dock, where it would land.
enum class DockDropSection { pinned, trailing };
struct DockDropPlaceholder {
    DockDropSection section = DockDropSection::pinned;
    int index = 0; // among the section's store tiles; clamped to them
    DockLayoutTile tile;
    bool operator==(const DockDropPlaceholder&) const = default;
};

// A tile drag within the dock as the shown list follows it: the dragged tile leaves its
// place in a section that has a destination and stands at the destination instead (when
// that section takes it), and the picked-up tiles leave the pinned and trailing runs.
// The dragged and picked-up tiles stay in the list wherever they are shown: the views
// draw them clear, so the dragged tile's place is the gap the drag opens.
struct DockSectionDrag {
    // Where the dragged tile would land among the section's other tiles; none: the
    // section keeps its order (a dragged tile of it stays at its place).
    std::optional<int> destination;
    // Whether the dragged tile is shown at the destination (it belongs to the section or
    // can be stored in it); otherwise the section only loses it.
    bool showsDragged = false;
    bool operator==(const DockSectionDrag&) const = default;
};
struct DockTileDragArrangement {
    QString draggedTileID;
    QSet<QString> pickedUpIDs;
    DockSectionDrag pinned;
    DockSectionDrag trailing;
    bool operator==(const DockTileDragArrangement&) const = default;
};

// A section run as a drag arranges it: each entry is an index into `ids`, or -1 where
// the dragged tile stands. The picked-up tiles leave; with a destination the dragged tile
// leaves (every place it held) and, when shown, comes back at the destination clamped to
// the tiles left.
std::vector<int> arrangedRun(std::span<const QString> ids, const DockTileDragArrangement& drag, const DockSectionDrag& section);

// The same with the placeholder at its place in its section's run: before the section's
// index-th store tile, or after the run's last tile; and with a tile drag's arrangement.
std::vector<DockLayoutTile> visibleTiles(const DockTileSnapshot& snapshot, const std::optional<DockDropPlaceholder>& placeholder,
    const std::optional<DockTileDragArrangement>& drag = std::nullopt);

// A run of the visible list between dividers, or one of the two section dividers.
struct DockLayoutComponent {
    enum class Kind { section, divider };
    Kind kind = Kind::section;
    // "primary", "running" or "trailing" for a section; the divider tile's id for a divider.
    QString sectionID;
    // The component's place in the component list (a section's z-order base).
    int index = 0;
    // The tiles it holds: [first, first + count) of the visible list.
    int first = 0;
    int count = 0;

    // "section:<id>" for a section, the divider's id for a divider.
    QString componentID() const;
    bool operator==(const DockLayoutComponent&) const = default;
};

// Splits the visible list at "divider:running" and "divider:trailing". Empty runs give
// no section; the dividers are always components.
std::vector<DockLayoutComponent> layoutComponents(std::span<const DockLayoutTile> visible);

// ---- The container's metrics and its structure ----

// Everything of the settings and of the dock window's frame the container lays out with.
struct TileContainerMetrics {
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    double contentScale = 1;
    double tileSize = 48;           // effective, unscaled
    double tileSpacing = 0;         // effective, unscaled
    double tileVerticalPadding = 8; // effective, unscaled
    bool compactsWidgets = false;
    DockOverflowBehavior overflow = DockOverflowBehavior::rescale;
    DockWindowAxisSizing axisSizing = DockWindowAxisSizing::fitContent;
    bool showsActivePinnedSeparator = true;

    bool operator==(const TileContainerMetrics&) const = default;

    bool vertical() const { return isVerticalEdge(edge); }
    double scaledTileSize() const { return tileSize * contentScale; }
    double scaledSpacing() const { return tileSpacing * contentScale; }
    double thickness() const { return (tileSize + 2 * tileVerticalPadding) * contentScale; }
    double endInset() const { return 8 * contentScale; }
};

// What one set of tiles and metrics fixes, whatever the pointer does: the visible tiles,
// the components, every tile's unmagnified length and centre, and the content's length.
// Built when the tiles or the metrics change; each magnification step reuses it.
struct TileContainerStructure {
    TileContainerMetrics metrics;
    std::vector<DockLayoutTile> tiles; // the visible list
    std::vector<DockLayoutComponent> components;
    std::vector<double> baseLengths;   // L(T) per tile
    std::vector<double> centres;       // unmagnified centre per tile, from the content's start
    std::vector<bool> magnifiable;     // per tile
    std::vector<double> componentLengths;
    double totalContentLength = 0;     // the components, their spacing and both end insets
};

TileContainerStructure makeTileContainerStructure(std::vector<DockLayoutTile> visible, const TileContainerMetrics& metrics);

// Whether a tile grows under the pointer: never a divider; widgets, smart stacks and
// applications showing a widget only at span one, while compacted, or on a vertical dock.
bool isMagnifiable(const DockLayoutTile& tile, bool compact, bool vertical);

// The section that scrolls when the content is longer than `available` and the overflow
// behaviour is scroll: the longest section (the earlier of equals), with the length left
// after the other components; none when nothing is left or everything fits.
struct ScrollingSection {
    int component = 0; // index into the components
    QString sectionID;
    double length = 0;
    double leadingInset = 0;
    double trailingInset = 0;
    bool operator==(const ScrollingSection&) const = default;
};
std::optional<ScrollingSection> scrollingSection(const TileContainerStructure& structure, double available);

// The room left for one section: the available length less both end insets, the other
// components and the spacing between all components; never negative.
double scrollingSectionLength(const TileContainerStructure& structure, int component, double available);

// True when nothing scrolls, the scale is full and the content fits `available` (with
// half a point of slack): the stack is then centred, like the chrome it stands on.
bool contentFitsCentered(const TileContainerStructure& structure, double available, bool somethingScrolls);

// ---- Magnification ----

// The state of the pointer and of the settings that magnification reads.
struct TileMagnificationInputs {
    bool magnificationEnabled = false; // the dock setting
    double largeSize = 0;              // as stored, never scaled
    double systemTileSize = 0;         // the dock setting, not the theme's
    double strength = 0;
    std::optional<Point> pointer;      // window coordinates, y down
    bool editModeActive = false;
    bool tileDragged = false;

    bool operator==(const TileMagnificationInputs&) const = default;
};

// Whether magnification applies: the setting on, no edit mode, no tile dragged, a large
// size above the tile size, and either rescaling or content that fits the canvas
// (content that overflows in scroll mode never magnifies).
bool isMagnificationActive(const TileContainerStructure& structure, const TileMagnificationInputs& inputs,
    double canvasMainExtent);

// How far past the chrome's ends, along the dock, a magnified dock reaches.
// `pointerReach`: beyond it the pointer's falloff touches no tile, with a tile's length
// to spare for the strength's ramp. `drawnReach`: the chrome and its tiles grow at most
// by the falloff's worth of tiles, each by the large size's difference; beyond that
// growth the pointer's reach again.
struct MagnifiedReach {
    double pointerReach = 0;
    double drawnReach = 0;
};
MagnifiedReach magnifiedReach(const TileContainerMetrics& metrics, double largeSize);

// Where the pointer falls in the magnified content: walks the tiles, keeping the gaps
// and mapping a point inside a tile proportionally into its magnified length. Returns
// the total growth and the mapped position.
struct PointerMapping {
    double growth = 0;
    double mapped = 0;
};
PointerMapping magnifiedPointerMapping(const TileContainerStructure& structure, std::span<const double> renderedSizes,
    double pointer);

// ---- One layout pass ----

// A tile's place in the container. `frame` is in the container's coordinates (origin at
// its top left, y down); for a tile of the scrolling section it is in the coordinates of
// the scrolled content instead.
struct TileLayoutFrame {
    Rect frame;
    int z = 0;
    bool scrolls = false;
    bool operator==(const TileLayoutFrame&) const = default;
};

struct TileContainerLayout {
    Size containerSize;
    std::vector<TileLayoutFrame> frames; // one per visible tile
    std::vector<double> renderedSizes;   // one per visible tile: the magnified size, else T
    std::optional<ScrollingSection> scrolling;
    Rect scrollViewport;                 // container coordinates, when a section scrolls
    double scrollContentLength = 0;
    bool fitsCentered = false;
    bool magnificationActive = false;
    std::optional<double> pointerAlongAxis;
    double shift = 0;  // along the main axis
    double growth = 0; // the along-axis growth for the chrome (0 while magnification is off)
};

// The whole pass: every tile's rendered size and frame for the canvas (the container's
// frame in window coordinates) and the pointer.
TileContainerLayout layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification);

// The same pass writing into `layout`, reusing its storage (the magnification ramp calls
// it sixty times a second).
void layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification, TileContainerLayout& layout);

} // namespace palvo
