#pragma once

#include "dock_window/TileContainerLayout.h"
#include "foundation/Geometry.h"

#include <QHash>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace palvo {

// ---- Where something dragged over the dock would land ----

// What is dragged in from outside the dock.
enum class OutsideDragKind { app, folder, document };

// The id of the placeholder tile a drag from outside shows where it would land.
inline const QString kDropPreviewTileID = QStringLiteral("drop-preview");

// A tile's extent along the dock's main axis.
struct AxisExtent {
    double start = 0;
    double length = 0;
    double end() const { return start + length; }
    double midpoint() const { return start + length / 2; }
};

// A shown tile's frame and what it does with a drag held over it.
struct DropHitTile {
    QString id;
    Rect frame;
    // An application tile without a displayed widget and with a bundle identifier.
    bool acceptsDocuments = false;
    // A folder shown as a folder in grid view, or an application folder in grid view
    // holding at least one application.
    bool springLoads = false;
};

// The frames of the tiles now shown: by id along the main axis (the first frame of a
// repeated id counts), and whole, in display order, for the hit tests.
struct DropTrackingFrames {
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    QHash<QString, AxisExtent> extents;
    std::vector<DropHitTile> tiles; // in display order
    // Where the tile canvas starts along the main axis: the pinned region starts there
    // when no Finder tile is shown.
    double canvasStart = 0;
};

// The frames of a laid-out container in the coordinates the pointer is given in: the
// layout's frames moved by the canvas origin.
DropTrackingFrames dropTrackingFrames(const TileContainerStructure& structure, const TileContainerLayout& layout,
    const Rect& canvasFrame, std::span<const DropHitTile> hitInfo);

double mainCoordinate(Point point, ResolvedDockWindowPosition edge);

// From the end of the Finder tile (or the canvas start without one) to the start of
// "divider:running", else "divider:trailing"; both bounds inside. No divider frame: no region.
bool isInPinnedRegion(const DropTrackingFrames& frames, double position);
// From the end of "divider:trailing" to the end of the last tile of `trailingRun`; both
// bounds inside. No region without the divider's frame or the last tile's.
bool isInTrailingRegion(const DropTrackingFrames& frames, std::span<const QString> trailingRun, double position);

// The place among `ids` of the first tile with a frame whose midpoint lies beyond the
// position (a position exactly on a midpoint falls after that tile); tiles without a
// frame keep their place in the count. None qualifying: the count.
int dropIndex(std::span<const QString> ids, const QHash<QString, AxisExtent>& extents, double position);

// The topmost tile under the point that receives dropped documents, or none. Only the
// first tile under the point is considered. None while the dock is edited.
std::optional<QString> documentTargetTileID(const DropTrackingFrames& frames, Point point, bool editModeActive);
// The topmost tile under the point that springs open while something dwells on it.
std::optional<QString> springLoadTargetTileID(const DropTrackingFrames& frames, Point point, bool editModeActive);

// The store's sections as the drop destination reads them, in store order.
struct DropSections {
    std::vector<QString> pinned;
    std::vector<QString> trailing;
    int trashIndex = 0; // among `trailing`: the first Trash, or the count
};

struct OutsideDragTarget {
    std::optional<int> destinationIndex;
    std::optional<DockDropSection> destinationSection;
    std::optional<QString> documentTargetTileID;
    std::optional<QString> springLoadCandidateTileID;
    bool operator==(const OutsideDragTarget&) const = default;
};

// Where a drag from outside would land for the pointer: an application in the pinned
// region at its index; a folder onto an application that takes it, else in the trailing
// region never after the Trash; documents only onto an application. `trailingRun` is
// the trailing run now shown (with its placeholder).
OutsideDragTarget outsideDragTarget(OutsideDragKind kind, const DropTrackingFrames& frames, const DropSections& sections,
    std::span<const QString> trailingRun, Point cursor, bool editModeActive);

// ---- The placeholder in the shown list ----

bool showsPlaceholder(OutsideDragKind kind, DockDropSection section);

} // namespace palvo
