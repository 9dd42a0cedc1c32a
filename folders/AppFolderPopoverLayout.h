#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// A reorder drag inside an application folder's popover: the dragged application, its
// index in the folder when the drag began, the index it would get if released now, and
// the pointer in the grid's coordinates (top left of the inset grid's frame, y down).
struct AppFolderReorderDragState {
    QString bundleIdentifier;
    qint64 originIndex = 0;
    qint64 targetIndex = 0;
    Point location;

    bool operator==(const AppFolderReorderDragState&) const = default;
};

// The geometry and the ordering rules of an application folder's popover: a header
// above a grid of three 96-point columns, 12 apart, inset 20 on every side.
namespace AppFolderPopoverLayout {

inline constexpr double contentWidth = 352;
inline constexpr double maximumContentHeight = 620;
inline constexpr int columns = 3;
inline constexpr double iconSide = 96;
inline constexpr double spacing = 12;
inline constexpr double gridInset = 20;
inline constexpr double headerHeight = 42;
inline constexpr double headerHorizontalInset = 20;
inline constexpr double headerTopInset = 16;
// How far the pointer moves before a press in reorder mode becomes a reorder drag.
inline constexpr double reorderDragThreshold = 6;

// The content's size for `count` applications: one row at least, at most 620 high.
Size preferredSize(qint64 count);
// The height the grid needs with its insets.
double gridHeight(qint64 count);
// The frame of the cell at `index` of the shown order, in the grid's coordinates.
Rect cellFrame(qint64 index);
// Every shown cell's frame keyed by bundle identifier; a repeated identifier keeps the
// later cell's frame.
QHash<QString, Rect> cellFrames(const QList<AppTile>& shown);

// The folder's order as the drop would leave it: the dragged application taken out and
// put back at the target index (limited to the shortened list). Unchanged without a
// drag or when the dragged application is not in the folder.
QList<AppTile> displayedApps(const QList<AppTile>& apps, const std::optional<AppFolderReorderDragState>& drag);

// The index the dragged application would get for a pointer at `point`: the cell under
// the pointer, else the nearest cell by its centre (the earlier on a tie), plus one on
// its trailing half; the end of the folder when no cell frame is known. Indices count the
// dragged application's own place.
qint64 reorderTargetIndex(const QList<AppTile>& apps, const QHash<QString, Rect>& frames, const QString& bundleIdentifier, Point point);

} // namespace AppFolderPopoverLayout

} // namespace palvo
