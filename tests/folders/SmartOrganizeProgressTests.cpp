/*
 * Checks the organize progress chip from two sides: what the shared service reports at rest, and
 * the arithmetic that sizes and places the chip. chipSize raises a content size to minimums, while
 * frame takes a chip size, the dock's rectangle and edge, and the visible frame, and yields a
 * rectangle or nothing. The y axis grows upwards, so a chip above a bottom dock has the larger y.
 */
#include "folders/SmartOrganizeProgressService.h"

#include <gtest/gtest.h>

using namespace palvo;
using P = palvo::SmartOrganizeChipPlacement;

TEST(SmartOrganizeProgress, StartsHiddenWithTheFirstOfFiveMessages)
{
    const SmartOrganizeProgressService& progress = SmartOrganizeProgressService::shared();
    EXPECT_FALSE(progress.isPresented().get());
    EXPECT_EQ(progress.message().get(), "Analyzing your workspace");
    EXPECT_EQ(progress.messages(), (QStringList { "Analyzing your workspace", "Rubberizing your layout", "Grouping your launch crew",
                                       "Sorting the shiny things", "Polishing your dock flow" }));
    EXPECT_FALSE(progress.activeToken());
    EXPECT_FALSE(progress.hasRotationTask());
}

TEST(SmartOrganizeProgress, ChipPlacementBesideTheDock)
{
    const Rect visible(0, 0, 1440, 875);
    struct Case {
        const char* name;
        Size chip;
        Rect dock;
        ResolvedDockWindowPosition edge;
        Rect visible;
        Rect expected;
    };
    // The gap to the dock is 10. Bottom case: the dock's centre is 400 + 320 = 720, so x = 720 -
    // 110 = 610 and y = 80 + 10 = 90. With fractions, 610.05 to 830.55 rounds outwards to 610 to
    // 831, hence the width 221. Too wide: x = 100 - 150 = -50 is raised to 8, then lowered to 250
    // - 8 - 300 = -58.
    const Case cases[] = {
        { "bottom: above, centred", { 220, 34 }, { 400, 0, 640, 80 }, ResolvedDockWindowPosition::bottom, visible, { 610, 90, 220, 34 } },
        { "left: to its right, centred", { 220, 34 }, { 0, 200, 80, 500 }, ResolvedDockWindowPosition::left, visible, { 90, 433, 220, 34 } },
        { "right: to its left", { 220, 34 }, { 1360, 200, 80, 500 }, ResolvedDockWindowPosition::right, visible, { 1130, 433, 220, 34 } },
        { "clamped 8 inside the top", { 220, 34 }, { 0, 800, 80, 200 }, ResolvedDockWindowPosition::left, visible, { 90, 833, 220, 34 } },
        { "clamped 8 inside the left", { 220, 34 }, { -200, 0, 100, 80 }, ResolvedDockWindowPosition::bottom, visible, { 8, 90, 220, 34 } },
        { "fractions grow to whole points", { 220.5, 34.2 }, { 400.3, 0, 640, 80 }, ResolvedDockWindowPosition::bottom, visible, { 610, 90, 221, 35 } },
        // Too wide for the visible frame: the far bound wins, left of minX + 8.
        { "too wide", { 300, 34 }, { 0, 0, 200, 80 }, ResolvedDockWindowPosition::bottom, { 0, 0, 250, 875 }, { -58, 90, 300, 34 } },
    };
    for (const Case& c : cases) {
        const auto frame = P::frame(c.chip, c.dock, c.edge, c.visible);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(*frame, c.expected) << c.name << ": " << *frame;
    }
    EXPECT_FALSE(P::frame({ 220, 34 }, { 0, 0, 100, 80 }, ResolvedDockWindowPosition::bottom, Rect())) << "no visible frame";
}

TEST(SmartOrganizeProgress, ChipSizeHasMinimums)
{
    // Width and height are raised independently: 100 by 40 becomes 220 by 40.
    EXPECT_EQ(P::chipSize({ 120, 20 }), (Size { 220, 34 }));
    EXPECT_EQ(P::chipSize({ 320, 20 }), (Size { 320, 34 }));
    EXPECT_EQ(P::chipSize({ 100, 40 }), (Size { 220, 40 }));
}
