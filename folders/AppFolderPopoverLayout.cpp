/*
 * Works out the popover's size, its cell frames and the outcome of a reorder drag as pure
 * functions of their arguments. Cells fill row by row from an index. For a drag,
 * reorderTargetIndex turns the pointer into a target index, and displayedApps gives the order with
 * the dragged application at its target.
 */
#include "folders/AppFolderPopoverLayout.h"

#include <algorithm>
#include <cmath>

namespace palvo::AppFolderPopoverLayout {

namespace {

qint64 rowCount(qint64 count)
{
    // Rounds up to whole rows: 7 applications give (7 + 2) / 3 = 3. Zero and negative counts give
    // one row.
    return std::max<qint64>(1, (std::max<qint64>(count, 0) + columns - 1) / columns);
}

} // namespace

double gridHeight(qint64 count)
{
    const qint64 rows = rowCount(count);
    return rows * iconSide + (rows - 1) * spacing + 2 * gridInset;
}

Size preferredSize(qint64 count)
{
    // 13 applications need five rows, 568 + 42 + 16 = 626 high, which is cut to 620.
    return { contentWidth, std::min(gridHeight(count) + headerHeight + headerTopInset, maximumContentHeight) };
}

Rect cellFrame(qint64 index)
{
    const qint64 row = index / columns;
    const qint64 column = index % columns;
    // The three columns fill the inset width exactly, so centring them adds nothing.
    const double columnsWidth = columns * iconSide + (columns - 1) * spacing;
    const double left = gridInset + (contentWidth - 2 * gridInset - columnsWidth) / 2;
    // Index 4 is row 1, column 1, so its cell starts at 20 + 108 = 128 both ways.
    return { left + column * (iconSide + spacing), gridInset + row * (iconSide + spacing), iconSide, iconSide };
}

QHash<QString, Rect> cellFrames(const QList<AppTile>& shown)
{
    QHash<QString, Rect> frames;
    for (qsizetype i = 0; i < shown.size(); ++i)
        frames.insert(shown[i].bundleIdentifier, cellFrame(i));
    return frames;
}

QList<AppTile> displayedApps(const QList<AppTile>& apps, const std::optional<AppFolderReorderDragState>& drag)
{
    if (!drag)
        return apps;
    const auto found = std::find_if(apps.begin(), apps.end(), [&drag](const AppTile& app) { return app.bundleIdentifier == drag->bundleIdentifier; });
    if (found == apps.end())
        return apps;
    QList<AppTile> result = apps;
    const AppTile moved = result.takeAt(found - apps.begin());
    // The limit is the size after removal, so the largest target puts the application last.
    const qint64 at = std::clamp<qint64>(drag->targetIndex, 0, result.size());
    result.insert(at, moved);
    return result;
}

qint64 reorderTargetIndex(const QList<AppTile>& apps, const QHash<QString, Rect>& frames, const QString& bundleIdentifier, Point point)
{
    const qint64 n = apps.size();
    if (n == 0)
        return 0;
    std::optional<qint64> best;
    Rect bestFrame;
    double bestDistance = 0;
    for (qint64 i = 0; i < n; ++i) {
        const QString& id = apps[i].bundleIdentifier;
        // The dragged application's own cell is no candidate; a pointer over it picks the nearest
        // other cell.
        if (id == bundleIdentifier)
            continue;
        const auto frame = frames.constFind(id);
        if (frame == frames.constEnd())
            continue;
        if (frame->contains(point)) {
            best = i;
            bestFrame = *frame;
            break;
        }
        const double distance = std::hypot(point.x - frame->midX(), point.y - frame->midY());
        if (!best || distance < bestDistance) {
            best = i;
            bestFrame = *frame;
            bestDistance = distance;
        }
    }
    if (!best)
        return n - 1;
    // With four applications, a pointer past the centre of index 3 gives 4, limited to 3.
    const qint64 index = *best + (bestFrame.midX() <= point.x ? 1 : 0);
    return std::max<qint64>(0, std::min(index, n - 1));
}

} // namespace palvo::AppFolderPopoverLayout
