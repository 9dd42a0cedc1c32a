#pragma once

#include "foundation/Geometry.h"
#include "launchpad/LaunchpadOverlayService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// A drag of a top-level launchpad entry in progress. Indexes count visible entries;
// `targetIndex` is an insertion position (0 … n: before the entry that had that index
// when the drag began, n after the last one). Frames are in the launchpad view's space
// and were taken when the drag began.
struct LaunchpadDragState {
    QString layoutItemID;
    qsizetype originIndex = 0;
    qsizetype targetIndex = 0;
    Point location;
    std::optional<QString> mergeTargetItemID;
    QHash<QString, Rect> frameSnapshot;

    bool operator==(const LaunchpadDragState&) const = default;
};

namespace launchpad_drag {

// Holding the dragged application this long over another entry makes it the merge target.
inline constexpr double mergeDwellDuration = 0.45;
// A press moving this far drags instead of clicking.
inline constexpr double minimumDragDistance = 6;

// The identifier the stored arrangement knows the entry by: "app:" + bundle identifier,
// or "folder:" + the folder's identifier without a leading "virtual:".
QString layoutItemID(const LaunchpadEntry& entry);

// Where an entry standing at `origin` ends when taken out of a list of `count` and put
// back at insertion position `target`.
qsizetype finalPosition(qsizetype target, qsizetype origin, qsizetype count);

// The visible entries' order while the drag shows the dragged one at its final position.
QList<LaunchpadEntry> displayedOrder(const QList<LaunchpadEntry>& visible, const LaunchpadDragState& state);

struct DropTarget {
    qsizetype index = 0;
    std::optional<QString> mergeCandidate;
    bool operator==(const DropTarget&) const = default;
};

// The landing place of the entry `dragged` for the pointer at `location`, and the entry
// it would merge with (only when the pointer is inside that entry's starting frame).
// Only the horizontal position inside the hit (or closest) frame decides: its left
// quarter lands before it, its right quarter after it, the middle half keeps the current
// target when that is one of the two.
DropTarget dropTarget(const QList<LaunchpadEntry>& visible, const QString& dragged, qsizetype currentTarget,
    const QHash<QString, Rect>& snapshot, Point location);

} // namespace launchpad_drag

} // namespace palvo
