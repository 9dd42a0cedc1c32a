#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// The constants of the launchpad's layout, in points.
struct LaunchpadChrome {
    static constexpr double searchBarWidth = 280;
    static constexpr double searchBarTopInset = 56;
    static constexpr double searchBarHeight = 64;
    static constexpr double minRowSpacing = 32;
    static constexpr double horizontalInset = 80;
    static constexpr double gridChromePadding = 56;
    static constexpr double pageIndicatorBottomInset = 24;
    static constexpr double pageIndicatorVisualHeight = 23;
    static constexpr double wallpaperBlurRadius = 50;
    static constexpr double referenceScreenHeight = 1440;
    static constexpr double baseLabelHeight = 22;
    // The top band (search capsule with its margin) and the page-dot band, not scaled.
    static constexpr double contentTopInset = searchBarTopInset + searchBarHeight + gridChromePadding;
    static constexpr double contentBottomInset = pageIndicatorBottomInset + pageIndicatorVisualHeight + gridChromePadding;
};

// The settings the grid is computed from.
struct LaunchpadGridSettings {
    double baseIconSize = 128;
    double columnSpacing = 96;
    qint64 columnCount = 7;
    qint64 rowCount = 5;
};

// The grid for one view size: every value in points, cells square.
struct LaunchpadGridMetrics {
    double scale = 1;
    double iconSide = 0;
    double labelHeight = 0;
    double cellSide = 0;
    double columnSpacing = 0;
    double minRowSpacing = 0;
    double rowSpacing = 0;
    double sideInset = 0;
    int columnCount = 1;
    int rowCount = 1;
    double contentTopInset = LaunchpadChrome::contentTopInset;
    double contentBottomInset = LaunchpadChrome::contentBottomInset;

    // A page holds this many cells.
    int pageSize() const { return columnCount * rowCount; }
    // The width of `columnCount` columns with the spacing between them.
    double gridWidth() const { return columnCount * cellSide + (columnCount - 1) * columnSpacing; }
    // The height of `rows` rows with the spacing between them (0 rows: 0).
    double gridHeight(int rows) const { return rows <= 0 ? 0 : rows * cellSide + (rows - 1) * rowSpacing; }

    // The metrics of a view `width` × `height` under the settings: the scale follows the
    // height against a reference screen (between 0.5 and 1); as many columns and rows as
    // fit, up to the settings' counts and never fewer than one; rows spread over the
    // height left between the search band and the page dots.
    static LaunchpadGridMetrics compute(double width, double height, const LaunchpadGridSettings& settings);
};

// The pages of the paged layout and the page in view.
namespace launchpad_paging {

// Consecutive pages of `size` elements, the last holding the rest; one empty page
// when there is nothing or the size is not positive.
template <class T>
QList<QList<T>> splitIntoPages(const QList<T>& elements, int size)
{
    if (elements.isEmpty() || size <= 0)
        return { QList<T> {} };
    QList<QList<T>> pages;
    for (qsizetype start = 0; start < elements.size(); start += size)
        pages.append(elements.mid(start, size));
    return pages;
}

// The number of pages `count` elements make with pages of `size` (at least one).
int pageCount(qsizetype count, int size);

// "page-" + index.
QString pageID(int index);

// The index of the page in view: the number after the first five characters of
// `visiblePageID` clamped to the pages; 0 without an identifier or with one that is not
// a number.
int currentPageIndex(const std::optional<QString>& visiblePageID, int pageCount);

// The page a jump to `index` ends on.
int clampedPage(int index, int pageCount);

} // namespace launchpad_paging

} // namespace palvo
