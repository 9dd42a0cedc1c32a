/*
 * Turns a pointer position into a new order of launchpad entries. dropTarget() picks an insertion
 * position by comparing the pointer with the starting frames, which are keyed by layoutItemID().
 * displayedOrder() then moves the dragged entry there, with finalPosition() allowing for the gap
 * it leaves. Nothing is stored here: the drag state comes in from the caller.
 */
#include "launchpad/LaunchpadDrag.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace palvo::launchpad_drag {

QString layoutItemID(const LaunchpadEntry& entry)
{
    if (const AppTile* app = entry.app())
        return QStringLiteral("app:") + app->bundleIdentifier;
    QString identifier = entry.folder()->identifier;
    if (identifier.startsWith(LaunchpadEntry::virtualFolderPrefix))
        identifier.remove(0, LaunchpadEntry::virtualFolderPrefix.size());
    return QStringLiteral("folder:") + identifier;
}

qsizetype finalPosition(qsizetype target, qsizetype origin, qsizetype count)
{
    // Taking the entry out shifts later ones down by one. From origin 1, target 4 ends at 3, while
    // targets 1 and 2 both leave it at 1.
    const qsizetype position = origin < target ? target - 1 : target;
    return std::clamp<qsizetype>(position, 0, std::max<qsizetype>(count - 1, 0));
}

QList<LaunchpadEntry> displayedOrder(const QList<LaunchpadEntry>& visible, const LaunchpadDragState& state)
{
    // takeAt() needs a valid index, so an origin outside the list leaves the order as it is.
    if (state.originIndex < 0 || state.originIndex >= visible.size())
        return visible;
    QList<LaunchpadEntry> order = visible;
    const LaunchpadEntry dragged = order.takeAt(state.originIndex);
    order.insert(finalPosition(state.targetIndex, state.originIndex, visible.size()), dragged);
    return order;
}

DropTarget dropTarget(const QList<LaunchpadEntry>& visible, const QString& dragged, qsizetype currentTarget,
    const QHash<QString, Rect>& snapshot, Point location)
{
    if (visible.isEmpty())
        return { 0, std::nullopt };
    std::optional<qsizetype> hit;
    std::optional<qsizetype> closest;
    Rect frame;
    double closestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype k = 0; k < visible.size(); ++k) {
        const QString id = layoutItemID(visible[k]);
        // The dragged entry's own starting frame would otherwise catch the pointer and offer it a
        // merge with itself.
        if (id == dragged)
            continue;
        const auto found = snapshot.constFind(id);
        if (found == snapshot.cend())
            continue;
        // A frame holding the pointer wins outright, even if an earlier entry's centre was nearer.
        if (found->contains(location)) {
            hit = k;
            frame = *found;
            break;
        }
        const double distance = std::hypot(location.x - found->midX(), location.y - found->midY());
        if (distance < closestDistance) {
            closestDistance = distance;
            closest = k;
            frame = *found;
        }
    }
    if (!hit && !closest)
        return { visible.size(), std::nullopt };
    const qsizetype k = hit ? *hit : *closest;
    const double quarter = frame.width() / 4;
    const double middle = frame.midX();
    qsizetype target;
    // For a frame from 100 to 200, x below 125 gives k and x above 175 gives k + 1. Between them
    // the current target stays if it is either one, so small movements do not flip the order.
    if (location.x < middle - quarter)
        target = k;
    else if (location.x > middle + quarter)
        target = k + 1;
    else if (currentTarget == k || currentTarget == k + 1)
        target = currentTarget;
    else
        target = middle > location.x ? k : k + 1;
    return { target, hit ? std::optional<QString>(layoutItemID(visible[k])) : std::nullopt };
}

} // namespace palvo::launchpad_drag
