#include "launchpad/LaunchpadCardMetrics.h"
#include "launchpad/LaunchpadGrid.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

struct MetricsCase {
    const char* name;
    double width;
    double height;
    LaunchpadGridSettings settings;
    double scale;
    double iconSide;
    double cellSide;
    int columns;
    int rows;
    double rowSpacing;
};

TEST(LaunchpadGridMetrics, FollowTheViewAndTheSettings)
{
    const MetricsCase cases[] = {
        // A 1728 × 1117 screen with the defaults: 8 columns fit, 7 asked; 5 rows spread.
        { "laptop defaults", 1728, 1117, {}, 1117.0 / 1440, 128 * 1117.0 / 1440, (22 + 128 * 1.04) * 1117.0 / 1440, 7, 5,
            (838 - 5 * (22 + 128 * 1.04) * 1117.0 / 1440) / 4 },
        // At 720 points or less the scale stops at 0.5; at 1440 or more it is 1.
        { "short screen", 1280, 600, {}, 0.5, 64, 77.56, 7, 3, (600 - 279 - 3 * 77.56) / 2 },
        { "tall screen", 2560, 1600, {}, 1, 128, 155.12, 7, 5, (1600 - 279 - 5 * 155.12) / 4 },
        // A column count of 20 on a narrow screen: only as many as fit.
        { "columns capped by width", 800, 900, { 128, 96, 20, 5 }, 0.625, 80, 96.95,
            int((800 - 2 * 50 + 60) / (96.95 + 60)), 5, (900 - 279 - 5 * 96.95) / 4 },
        // No height left: one row at the minimum spacing.
        { "no height", 1280, 250, {}, 0.5, 64, 77.56, 7, 1, 16 },
        // A narrow view still has one column.
        { "too narrow", 50, 900, {}, 0.625, 80, 96.95, 1, 5, (900 - 279 - 5 * 96.95) / 4 },
        // One row asked: the minimum spacing even with height to spare.
        { "one row", 1728, 1117, { 128, 96, 7, 1 }, 1117.0 / 1440, 128 * 1117.0 / 1440, (22 + 128 * 1.04) * 1117.0 / 1440, 7, 1, 32 * 1117.0 / 1440 },
        // Spacing 0 packs the columns.
        { "no column spacing", 1000, 1440, { 100, 0, 50, 50 }, 1, 100, 126, int((1000 - 160) / 126), 7, (1440 - 279 - 7 * 126) / 6.0 },
    };
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchpadGridMetrics m = LaunchpadGridMetrics::compute(c.width, c.height, c.settings);
        EXPECT_NEAR(m.scale, c.scale, 1e-6);
        EXPECT_NEAR(m.iconSide, c.iconSide, 1e-2);
        EXPECT_NEAR(m.cellSide, c.cellSide, 1e-2);
        EXPECT_EQ(m.columnCount, c.columns);
        EXPECT_EQ(m.rowCount, c.rows);
        EXPECT_NEAR(m.rowSpacing, c.rowSpacing, 1e-2);
        EXPECT_GE(m.rowSpacing, m.minRowSpacing);
    }
}

TEST(LaunchpadGridMetrics, LaptopExampleInDetail)
{
    const LaunchpadGridMetrics m = LaunchpadGridMetrics::compute(1728, 1117, {});
    EXPECT_NEAR(m.iconSide, 99.29, 0.01);
    EXPECT_NEAR(m.labelHeight, 17.07, 0.01);
    EXPECT_NEAR(m.cellSide, 120.33, 0.01);
    EXPECT_NEAR(m.columnSpacing, 74.47, 0.01);
    EXPECT_NEAR(m.minRowSpacing, 24.82, 0.01);
    EXPECT_NEAR(m.sideInset, 62.06, 0.01);
    EXPECT_NEAR(m.rowSpacing, 59.09, 0.01);
    EXPECT_EQ(m.pageSize(), 35);
    EXPECT_NEAR(m.gridWidth(), 7 * 120.33 + 6 * 74.47, 0.1);
}

TEST(LaunchpadPaging, SplitsIntoPages)
{
    struct Case {
        int count;
        int size;
        QList<int> pageSizes;
    };
    const Case cases[] = {
        { 0, 35, { 0 } },      // nothing: one empty page
        { 35, 35, { 35 } },    // exactly one page
        { 36, 35, { 35, 1 } }, // one more: a second page with one entry
        { 71, 35, { 35, 35, 1 } },
        { 5, 0, { 0 } },       // no page size: one empty page
        { 5, -3, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " in pages of " << c.size);
        QList<int> elements;
        for (int i = 0; i < c.count; ++i)
            elements.append(i);
        const QList<QList<int>> pages = launchpad_paging::splitIntoPages(elements, c.size);
        QList<int> sizes;
        QList<int> joined;
        for (const QList<int>& page : pages) {
            sizes.append(static_cast<int>(page.size()));
            joined += page;
        }
        EXPECT_EQ(sizes, c.pageSizes);
        if (c.size > 0) {
            EXPECT_EQ(joined, elements); // in order, nothing lost
        }
        EXPECT_EQ(launchpad_paging::pageCount(c.count, c.size), pages.size());
    }
}

TEST(LaunchpadPaging, CurrentPageFromTheVisiblePageIdentifier)
{
    struct Case {
        std::optional<QString> id;
        int pages;
        int index;
    };
    const Case cases[] = {
        { std::nullopt, 3, 0 },
        { QStringLiteral("page-2"), 2, 1 },   // beyond the last page: the last
        { QStringLiteral("page-1"), 3, 1 },
        { QStringLiteral("page--4"), 3, 0 },  // negative: the first
        { QStringLiteral("page-+2"), 3, 2 },  // an explicit sign is a number
        { QStringLiteral("page-x"), 3, 0 },   // not a number
        { QStringLiteral("page-"), 3, 0 },    // nothing after the prefix
        { QStringLiteral("xxxxx1"), 3, 1 },   // the first five characters are dropped, whatever they are
        { QStringLiteral("page-5"), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(launchpad_paging::currentPageIndex(c.id, c.pages), c.index);
    }
    EXPECT_EQ(launchpad_paging::pageID(4), QStringLiteral("page-4"));
    EXPECT_EQ(launchpad_paging::clampedPage(-1, 3), 0);
    EXPECT_EQ(launchpad_paging::clampedPage(7, 3), 2);
    EXPECT_EQ(launchpad_paging::clampedPage(1, 0), 0);
}

TEST(LaunchpadFolderCard, TileGeometry)
{
    struct Case {
        double side;
        double inset, inner, padding, gap, miniature, radius;
    };
    const Case cases[] = {
        { 128, 12, 104, 12.48, 6.24, 66.56 / 3, 28.8 },
        { 10, 0, 10, 1.2, 0.6, (10 - 2.4 - 1.2) / 3, 2.25 },
        { 0, 0, 0, 0, 0, 0, 0 },
        { -5, -1, 0, 0, 0, 0, -1.125 }, // never a negative inner or miniature side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const LaunchpadFolderCardMetrics m = LaunchpadFolderCardMetrics::compute(c.side);
        EXPECT_NEAR(m.inset, c.inset, 1e-9);
        EXPECT_NEAR(m.innerSide, c.inner, 1e-9);
        EXPECT_NEAR(m.innerPadding, c.padding, 1e-9);
        EXPECT_NEAR(m.gap, c.gap, 1e-9);
        EXPECT_NEAR(m.miniatureSide, c.miniature, 1e-2);
        EXPECT_NEAR(m.cornerRadius, c.radius, 1e-9);
    }
}

} // namespace
