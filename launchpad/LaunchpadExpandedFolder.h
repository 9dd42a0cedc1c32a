#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// A drag reordering the applications of the opened launchpad folder. `targetIndex` is
// the position the application will take; frames are in the folder card's space and were
// taken when the drag began.
struct FolderReorderDragState {
    QString bundleIdentifier;
    qsizetype originIndex = 0;
    qsizetype targetIndex = 0;
    Point location;
    QHash<QString, Rect> frameSnapshot;

    bool operator==(const FolderReorderDragState&) const = default;
};

namespace launchpad_folder {

inline constexpr double titleSpacing = 20;
inline constexpr double indicatorAreaHeight = 32;
inline constexpr double cardHorizontalInset = 8;
inline constexpr double cardVerticalInset = 32;
inline constexpr double cardColumnSpacing = 8;
inline constexpr double cardRowSpacing = 8;

// The opened folder's card for `appCount` applications in pages of `columns` × `rows`
// cells of `cell`, in an area `available`: the card never grows past the area, and its
// width always counts every column.
struct Geometry {
    int pageCount = 1;
    int rows = 1;
    double gridWidth = 0;
    double gridHeight = 0;
    double indicatorHeight = 0;
    double cardWidth = 0;
    double cardHeight = 0;
    double stripHeight = 0;
    double cornerRadius = 0;

    static Geometry compute(qsizetype appCount, int columns, int rows, Size cell, Size available);
    // The frame of the cell at `position` on its page, in the card's space.
    Rect cellFrame(qsizetype position, int columns, Size cell) const;
};

// The applications in the order the card shows them: the dragged one at its target.
QList<AppTile> displayedApps(const QList<AppTile>& apps, const std::optional<FolderReorderDragState>& drag);

// The page in view from its identifier ("folder-page-" + index); 0 when absent or unreadable.
int currentPageIndex(const std::optional<QString>& visiblePageID);

// Where the dragged application `dragged` lands for the pointer: before or after the cell
// the pointer is in (or the nearest), by which horizontal quarter it is in; the middle
// half keeps a current target beside that cell. Capped at the last position.
qsizetype reorderTargetIndex(const QList<AppTile>& apps, const QString& dragged, qsizetype current, const QHash<QString, Rect>& snapshot, Point pointer);

} // namespace launchpad_folder

} // namespace palvo
