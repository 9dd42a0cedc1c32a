/*
 * Checks the two services that hold measured dock sizes and pass them on as published values. The
 * layout service cleans its input and assigns at once, but only when the value moves by more than
 * a small tolerance, so measurement noise does not reach subscribers. The chrome service queues
 * each growth report for a later turn of the run loop and decides there whether it still differs.
 * Tests seed a value, subscribe a recorder and then compare the exact list of assignments.
 */
#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "foundation/Shared.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

// Records every assignment of a published value after subscribing (equal ones too).
template <class T>
struct MetricsAssignments {
    // The callback holds this, so the recorder must not be copied or moved. The value present at
    // subscription is dropped, which is why tests seed the service first.
    explicit MetricsAssignments(const Published<T>& published)
        : token(published.publisher().dropFirst().sink([this](const T& value) { values.push_back(value); }))
    {
    }
    std::vector<T> values;
    Cancellable token;
};

// Both helpers look up the shared instance on each call and keep no reference, so they still work
// after the instances are reset.
DockLayoutService& layout() { return DockLayoutService::shared(); }
DockChromeMetricsService& chrome() { return DockChromeMetricsService::shared(); }

} // namespace

TEST(DockLayoutService, StartsWithFullScaleAndNothingMeasured)
{
    EXPECT_EQ(layout().contentScale().get(), 1.0);
    EXPECT_FALSE(layout().compactsWidgetsForOverflow().get());
    EXPECT_EQ(layout().chromeSize().get(), Size {});
    EXPECT_EQ(layout().tileCanvasFrame().get(), Rect::zero());
    EXPECT_EQ(chrome().alongAxisGrowth().get(), 0.0);
}

TEST(DockLayoutService, ContentScaleIsClampedAndFiltered)
{
    struct Case {
        double current;
        double input;
        std::optional<double> assigned;
    };
    // Input is clamped to 0..1 first and then compared with the stored value. From 1.0, an input
    // of 1.7 becomes 1.0 and is no change, while from 0.5 it is assigned as 1.0. A step of 0.0001
    // is ignored and one of 0.0002 goes through. Infinity clamps to 1, but NaN is dropped.
    const Case cases[] = {
        { 0.5, 1.7, 1.0 },
        { 0.5, -0.2, 0.0 },
        { 0.5, 0.0, 0.0 },
        { 0.5, 0.50005, std::nullopt },
        { 0.5, 0.4999, std::nullopt },
        { 0.5, 0.5002, 0.5002 },
        { 1.0, 1.7, std::nullopt },
        { 0.0, -3, std::nullopt },
        { 0.5, std::nan(""), std::nullopt },
        { 0.5, INFINITY, 1.0 },
    };
    for (const Case& c : cases) {
        layout().updateContentScale(c.current);
        // Seeding goes through the same filter, so this makes sure the starting value really
        // arrived.
        ASSERT_EQ(layout().contentScale().get(), c.current);
        MetricsAssignments<double> assignments(layout().contentScale());
        layout().updateContentScale(c.input);
        EXPECT_EQ(assignments.values, c.assigned ? std::vector<double> { *c.assigned } : std::vector<double> {})
            << c.current << " <- " << c.input;
        EXPECT_EQ(layout().contentScale().get(), c.assigned.value_or(c.current)) << c.current << " <- " << c.input;
    }
}

TEST(DockLayoutService, ChromeSizeIsAssignedWhenEitherSideMovesMoreThanTheTolerance)
{
    layout().updateChromeSize({ 600, 70 });
    MetricsAssignments<Size> assignments(layout().chromeSize());

    layout().updateChromeSize({ 600.00005, 70.00005 });
    layout().updateChromeSize({ 600, 70 });
    EXPECT_TRUE(assignments.values.empty());

    // The width alone is within the tolerance, but the height moved by 0.2, so the whole size is
    // stored as given, with the 600.00005.
    layout().updateChromeSize({ 600.00005, 70.2 });
    layout().updateChromeSize({ 600.2, 70.2 });
    EXPECT_EQ(assignments.values, (std::vector<Size> { { 600.00005, 70.2 }, { 600.2, 70.2 } }));
}

TEST(DockLayoutService, TileCanvasFrameComparesStandardisedFramesAndStoresTheFrameAsGiven)
{
    layout().updateTileCanvasFrame({ 10, 20, 100, 40 });
    MetricsAssignments<Rect> assignments(layout().tileCanvasFrame());

    layout().updateTileCanvasFrame({ 110, 20, -100, 40 }); // the same standardised rect
    // Height -40 from y 60 covers 20 to 60, the same area as the stored frame.
    layout().updateTileCanvasFrame({ 10, 60, 100, -40 });
    layout().updateTileCanvasFrame({ 10.00005, 20, 100.00005, 40 });
    EXPECT_TRUE(assignments.values.empty());

    // Standardised this is x 11 to 111, one point further than before. It is stored with its
    // negative width, and the next frame is again compared in standardised form, where only the
    // height differs.
    layout().updateTileCanvasFrame({ 111, 20, -100, 40 });
    layout().updateTileCanvasFrame({ 11, 20, 100, 41 });
    EXPECT_EQ(assignments.values, (std::vector<Rect> { { 111, 20, -100, 40 }, { 11, 20, 100, 41 } }));
    EXPECT_EQ(layout().tileCanvasFrame().get(), (Rect { 11, 20, 100, 41 }));
}

TEST(DockLayoutService, CompactionFlagIsAssignedOnlyWhenItChanges)
{
    MetricsAssignments<bool> assignments(layout().compactsWidgetsForOverflow());
    // The flag starts as false, so this first call changes nothing.
    layout().setCompactsWidgetsForOverflow(false);
    layout().setCompactsWidgetsForOverflow(true);
    layout().setCompactsWidgetsForOverflow(true);
    layout().setCompactsWidgetsForOverflow(false);
    EXPECT_EQ(assignments.values, (std::vector<bool> { true, false }));
}

TEST(DockChromeMetricsService, EachGrowthReportIsAssignedOnALaterTurnWhenItStillDiffers)
{
    MetricsAssignments<double> assignments(chrome().alongAxisGrowth());
    // Growth is reported during layout, where assigning at once would change a value the running
    // pass depends on.
    chrome().reportAlongAxisGrowth(40);
    EXPECT_EQ(chrome().alongAxisGrowth().get(), 0.0) << "not during the layout pass";
    EXPECT_TRUE(assignments.values.empty());

    chrome().reportAlongAxisGrowth(40.00005); // within the tolerance of 40 once that is stored
    chrome().reportAlongAxisGrowth(12);
    // NaN is dropped, so 12 remains the last stored value.
    chrome().reportAlongAxisGrowth(std::nan(""));
    runUntilIdle();
    EXPECT_EQ(assignments.values, (std::vector<double> { 40, 12 }));
    EXPECT_EQ(chrome().alongAxisGrowth().get(), 12.0);

    chrome().reportAlongAxisGrowth(0);
    // Equal to the value stored at the time of the call, yet assigned: the comparison waits for
    // the report's own turn, when the 0 queued before it is already stored.
    chrome().reportAlongAxisGrowth(12);
    runUntilIdle();
    EXPECT_EQ(assignments.values, (std::vector<double> { 40, 12, 0, 12 })) << "each report has its own assignment";
}

TEST(DockChromeMetricsService, AGrowthReportQueuedWhenTheServiceGoesAwayDoesNothing)
{
    chrome().reportAlongAxisGrowth(40);
    // Drops the service while its report is still queued. The queued turn must neither touch the
    // old instance nor carry the 40 over to the one read below.
    SharedInstances::resetForTesting();
    runUntilIdle();
    EXPECT_EQ(chrome().alongAxisGrowth().get(), 0.0);
}

TEST(DockChromeMetricsService, DisplayedChromeIsLengthenedAlongTheAxisOnlyWhileMagnifying)
{
    struct Case {
        std::string name;
        Size chrome;
        double growth;
        MagnificationAxis axis;
        bool magnification;
        bool spansWholeAxis;
        Size expected;
    };
    // Growth is added to the side along the axis, 600 + 40 = 640, and only if it is positive,
    // magnification is on and the window does not span the whole edge. An unmeasured length of 0
    // stays 0, since adding 40 would pass off the growth alone as a real size.
    const Case cases[] = {
        { "bottom dock", { 600, 70 }, 40, MagnificationAxis::x, true, false, { 640, 70 } },
        { "side dock", { 70, 600 }, 40, MagnificationAxis::y, true, false, { 70, 640 } },
        { "magnification off", { 600, 70 }, 40, MagnificationAxis::x, false, false, { 600, 70 } },
        { "window spans the edge", { 600, 70 }, 40, MagnificationAxis::x, true, true, { 600, 70 } },
        { "no growth", { 600, 70 }, 0, MagnificationAxis::x, true, false, { 600, 70 } },
        { "negative growth", { 600, 70 }, -5, MagnificationAxis::x, true, false, { 600, 70 } },
        { "chrome not measured", { 0, 70 }, 40, MagnificationAxis::x, true, false, { 0, 70 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockChromeMetricsService::displayedChromeSize(c.chrome, c.growth, c.axis, c.magnification,
                      c.spansWholeAxis),
            c.expected)
            << c.name;
}
