/*
 * Lays out the opened folder's card and works out where a dragged application lands in it.
 * Geometry::compute() sizes the card, and cellFrame() places cells using the widths it found.
 * During a drag, reorderTargetIndex() compares the pointer with the starting frames, and
 * displayedApps() shows the list with the application moved to the drag's target.
 */
#include "launchpad/LaunchpadExpandedFolder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace palvo::launchpad_folder {

Geometry Geometry::compute(qsizetype appCount, int columns, int rows, Size cell, Size available)
{
    Geometry g;
    const qsizetype pageSize = static_cast<qsizetype>(columns) * rows;
    // Rounds up: 10 applications in pages of 4 × 2 make (10 + 7) / 8 = 2 pages. An empty folder
    // still has one page.
    g.pageCount = appCount == 0 || pageSize <= 0 ? 1 : static_cast<int>((appCount + pageSize - 1) / pageSize);
    // The first page is the fullest, so it sets the height for every page: 3 applications in 4
    // columns need one row, even where two are allowed.
    const qsizetype fullest = pageSize <= 0 ? 0 : std::min(appCount, pageSize);
    g.rows = std::max(static_cast<int>((fullest + std::max(columns, 1) - 1) / std::max(columns, 1)), 1);
    g.gridWidth = columns * cell.width + std::max(columns - 1, 0) * cardColumnSpacing;
    g.gridHeight = g.rows * cell.height + (g.rows - 1) * cardRowSpacing;
    g.indicatorHeight = g.pageCount >= 2 ? indicatorAreaHeight : 0;
    g.cardWidth = std::min(g.gridWidth + 2 * cardHorizontalInset, available.width);
    g.cardHeight = std::min(g.gridHeight + g.indicatorHeight + 2 * cardVerticalInset, available.height);
    // When the available height caps the card, the strip gives up the difference, down to 0; the
    // indicator and insets keep their size.
    g.stripHeight = std::max(g.cardHeight - g.indicatorHeight - 2 * cardVerticalInset, 0.0);
    // Cells of 100 × 120 give 0.225 × 70 = 15.75; the cap of 160 limits the radius to 36.
    g.cornerRadius = 0.225 * std::min(160.0, 0.7 * std::min(cell.width, cell.height));
    return g;
}

Rect Geometry::cellFrame(qsizetype position, int columns, Size cell) const
{
    const int c = std::max(columns, 1);
    // When the card is capped narrower than its grid, centring would give a negative left edge;
    // the inset holds the first column at 8 and the grid runs over on the right.
    const double left = std::max((cardWidth - gridWidth) / 2, cardHorizontalInset);
    const double x = left + static_cast<double>(position % c) * (cell.width + cardColumnSpacing);
    // Position counts from the page's first cell: with 4 columns, position 5 is the second column
    // of the second row.
    const double y = cardVerticalInset + static_cast<double>(position / c) * (cell.height + cardRowSpacing);
    return { x, y, cell.width, cell.height };
}

QList<AppTile> displayedApps(const QList<AppTile>& apps, const std::optional<FolderReorderDragState>& drag)
{
    if (!drag || apps.isEmpty())
        return apps;
    // The application is looked up by identifier rather than by originIndex, so a list that
    // changed during the drag still moves the right one, or nothing if it is gone.
    for (qsizetype i = 0; i < apps.size(); ++i) {
        if (apps[i].bundleIdentifier != drag->bundleIdentifier)
            continue;
        QList<AppTile> order = apps;
        const AppTile moved = order.takeAt(i);
        // After takeAt() the list is one shorter, so inserting at apps.size() - 1 appends.
        order.insert(std::clamp<qsizetype>(drag->targetIndex, 0, apps.size() - 1), moved);
        return order;
    }
    return apps;
}

int currentPageIndex(const std::optional<QString>& visiblePageID)
{
    static const QString prefix = QStringLiteral("folder-page-");
    if (!visiblePageID || !visiblePageID->startsWith(prefix))
        return 0;
    bool ok = false;
    const int index = visiblePageID->mid(prefix.size()).toInt(&ok);
    // A failed conversion or a negative index falls back to the first page.
    return ok && index >= 1 ? index : 0;
}

qsizetype reorderTargetIndex(const QList<AppTile>& apps, const QString& dragged, qsizetype current, const QHash<QString, Rect>& snapshot, Point pointer)
{
    const qsizetype n = apps.size();
    if (n == 0)
        return 0;
    std::optional<qsizetype> reference;
    Rect frame;
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        if (apps[i].bundleIdentifier == dragged)
            continue;
        const auto found = snapshot.constFind(apps[i].bundleIdentifier);
        if (found == snapshot.cend())
            continue;
        if (found->contains(pointer)) {
            reference = i;
            frame = *found;
            break;
        }
        const double distance = std::hypot(pointer.x - found->midX(), pointer.y - found->midY());
        if (distance < nearest) {
            nearest = distance;
            reference = i;
            frame = *found;
        }
    }
    // No other application has a starting frame, for instance when the dragged one is alone, so
    // the last position is used.
    if (!reference)
        return n - 1;
    const qsizetype k = *reference;
    const double quarter = frame.width() / 4;
    const double middle = frame.midX();
    qsizetype target;
    if (pointer.x < middle - quarter)
        target = k;
    else if (pointer.x > middle + quarter)
        target = k + 1;
    else if (current == k || current == k + 1)
        target = current;
    else
        target = pointer.x < middle ? k : k + 1;
    // The right quarter of the last cell gives n, which is no position an application can take:
    // with 4 applications, 4 becomes 3.
    return std::min(target, n - 1);
}

} // namespace palvo::launchpad_folder
