/*
 * Works out how many square cells fit a view and how far apart they sit, and does the arithmetic
 * for splitting items into pages. One scale taken from the view height sizes the cells, gaps and
 * side insets, while the top and bottom bands keep their full size. The column and row counts
 * follow from the space left, and pageSize() multiplies them.
 */
#include "launchpad/LaunchpadGrid.h"

#include <algorithm>
#include <cmath>

namespace palvo {

LaunchpadGridMetrics LaunchpadGridMetrics::compute(double width, double height, const LaunchpadGridSettings& settings)
{
    LaunchpadGridMetrics m;
    m.scale = std::min(std::max(height / LaunchpadChrome::referenceScreenHeight, 0.5), 1.0);
    // A NaN height passes through both comparisons above, so it is caught here; infinities are
    // already clamped.
    if (!std::isfinite(m.scale))
        m.scale = 0.5;
    m.iconSide = settings.baseIconSize * m.scale;
    m.labelHeight = LaunchpadChrome::baseLabelHeight * m.scale;
    m.cellSide = m.labelHeight + m.iconSide + 0.04 * m.iconSide;
    m.columnSpacing = settings.columnSpacing * m.scale;
    m.minRowSpacing = LaunchpadChrome::minRowSpacing * m.scale;
    m.sideInset = LaunchpadChrome::horizontalInset * m.scale;

    const double availableWidth = std::max(width - 2 * m.sideInset, 0.0);
    const double availableHeight = std::max(height - m.contentTopInset - m.contentBottomInset, 0.0);

    const auto fitting = [](double available, double cell, double spacing) {
        const double denominator = cell + spacing;
        if (!(denominator > 0))
            return 1;
        // Since n cells need n - 1 gaps, one extra gap is added first: 2400 points with cells of
        // 155.12 and gaps of 96 give 2496 / 251.12, so 9.
        const double count = std::floor((available + spacing) / denominator);
        return count >= 1 ? static_cast<int>(std::min(count, 1.0e6)) : 1;
    };
    const auto capped = [](qint64 setting) { return static_cast<int>(std::clamp<qint64>(setting, 1, 1000000)); };

    m.columnCount = std::min(fitting(availableWidth, m.cellSide, m.columnSpacing), capped(settings.columnCount));
    m.rowCount = std::min(fitting(availableHeight, m.cellSide, m.minRowSpacing), capped(settings.rowCount));
    // A single row has no gap to spread, and the other branch would divide by zero.
    if (m.rowCount == 1)
        m.rowSpacing = m.minRowSpacing;
    else
        m.rowSpacing = std::max(m.minRowSpacing, std::max(availableHeight - m.rowCount * m.cellSide, 0.0) / (m.rowCount - 1));
    return m;
}

namespace launchpad_paging {

int pageCount(qsizetype count, int size)
{
    if (count <= 0 || size <= 0)
        return 1;
    // Rounds up: 36 items at 35 per page give 70 / 35 = 2.
    return static_cast<int>((count + size - 1) / size);
}

QString pageID(int index) { return QStringLiteral("page-") + QString::number(index); }

int currentPageIndex(const std::optional<QString>& visiblePageID, int pageCount)
{
    if (!visiblePageID)
        return 0;
    bool ok = false;
    const qlonglong number = visiblePageID->mid(5).toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::min<qlonglong>(std::max<qlonglong>(number, 0), std::max(pageCount - 1, 0)));
}

int clampedPage(int index, int pageCount) { return std::max(std::min(index, pageCount - 1), 0); }

} // namespace launchpad_paging

} // namespace palvo
