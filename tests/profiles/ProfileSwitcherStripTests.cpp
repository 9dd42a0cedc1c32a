/*
 * Tests the profile strip's geometry, visibility and reveal timing without opening a window. Sizes
 * come from the dock's edge, tile size and name widths; the frame function then places an outer
 * size beside the dock. The reveal part feeds hover changes and selections into one object and
 * steps a test clock to see when it reports a change.
 */
#include "profiles/ProfileSwitcherStrip.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

using Edge = ResolvedDockWindowPosition;

TEST(ProfileStripMetrics, SizesFollowTheTileSizeAndTheNames)
{
    struct Case {
        const char* name;
        Edge edge;
        double available;
        double tile;
        std::vector<double> names;
        std::optional<std::size_t> active;
        double length, thickness, item, pill, leading, trailing;
    };
    // In the bottom rows the length is the largest of the available length, 2.5 tiles and the
    // widest name plus 156: 100 + 156 = 256 in the second row. The pill is the active name plus
    // 18, but at least one item: 4 + 18 = 22 gives 32. The insets centre the first and last names:
    // (256 - 30) / 2 = 113 and (256 - 100) / 2 = 78. Side docks ignore the names: (600 - 32) / 2 =
    // 284.
    const Case cases[] = {
        { "bottom, short names: 2.5 tiles", Edge::bottom, 100, 64, { 4, 0 }, 0, 160, 44, 32, 32, 78, 80 },
        { "bottom, a long name", Edge::bottom, 100, 64, { 30, 100 }, 1, 256, 44, 32, 118, 113, 78 },
        { "bottom, the dock is longer", Edge::bottom, 900, 32, { 40 }, 0, 900, 32, 16, 58, 430, 430 },
        { "bottom, no active profile", Edge::bottom, 0, 64, { 10 }, std::nullopt, 166, 44, 32, 50, 78, 78 },
        { "bottom, no profiles", Edge::bottom, 0, 64, {}, std::nullopt, 188, 44, 32, 50, 0, 0 },
        { "left, short dock", Edge::left, 20, 32, { 500 }, 0, 48, 32, 16, 16, 16, 16 },
        { "right, long dock", Edge::right, 600, 64, { 10 }, 0, 600, 44, 32, 32, 284, 284 },
    };
    for (const Case& c : cases) {
        const auto m = ProfileStripMetrics::compute(c.edge, c.available, c.tile, c.names, c.active);
        EXPECT_DOUBLE_EQ(m.stripLength, c.length) << c.name;
        EXPECT_DOUBLE_EQ(m.stripThickness, c.thickness) << c.name;
        EXPECT_DOUBLE_EQ(m.itemExtent, c.item) << c.name;
        EXPECT_DOUBLE_EQ(m.pillLength, c.pill) << c.name;
        EXPECT_DOUBLE_EQ(m.leadingInset, c.leading) << c.name;
        EXPECT_DOUBLE_EQ(m.trailingInset, c.trailing) << c.name;
    }
    const auto bottom = ProfileStripMetrics::compute(Edge::bottom, 0, 64, {}, std::nullopt);
    // The outer size adds 2 to each dimension: 188 by 44 becomes 190 by 46. On a side dock the
    // length runs vertically, so 48 long and 32 thick becomes 34 wide and 50 high.
    EXPECT_EQ(bottom.outerSize(), (Size { 190, 46 }));
    const auto left = ProfileStripMetrics::compute(Edge::left, 20, 32, {}, std::nullopt);
    EXPECT_EQ(left.outerSize(), (Size { 34, 50 }));
}

TEST(ProfileStripFrame, BesideTheDockOnTheScreensSide)
{
    const Rect dock { 100, 0, 800, 80 };
    const Rect side { 0, 200, 80, 500 };
    struct Case {
        const char* name;
        Edge edge;
        Rect dock;
        Size size;
        Rect expected;
    };
    // The strip is centred along the dock with a gap of 8: x = 500 - 95 = 405 and y = 80 + 8 = 88.
    // A width of 189 would span 405.5 to 594.5, which is widened to 405 to 595, hence 190.
    const Case cases[] = {
        { "above a bottom dock", Edge::bottom, dock, { 190, 46 }, { 405, 88, 190, 46 } },
        { "right of a left dock", Edge::left, side, { 46, 190 }, { 88, 355, 46, 190 } },
        { "left of a right dock", Edge::right, Rect { 1360, 200, 80, 500 }, { 46, 190 }, { 1306, 355, 46, 190 } },
        { "outward to whole points", Edge::bottom, dock, { 189, 46 }, { 405, 88, 190, 46 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(profileStripWindowFrame(c.edge, c.dock, c.size), c.expected) << c.name;
}

TEST(ProfileStripVisibility, OnlyWithSomethingToSwitch)
{
    EXPECT_FALSE(shouldShowProfileStrip(false, 1));
    EXPECT_TRUE(shouldShowProfileStrip(false, 2));
    // The first argument set to true hides the strip whatever the count is.
    EXPECT_FALSE(shouldShowProfileStrip(true, 5));
    EXPECT_FALSE(shouldShowProfileStrip(false, 0));
}

TEST(ProfileStripReveal, HoverAndTheHoldAfterASelection)
{
    // Declared before the reveal object, whose callback refers to it, so it is destroyed after
    // that object.
    std::vector<bool> told;
    ProfileStripReveal reveal([&](bool active) { told.push_back(active); });
    reveal.setHoveringZone(true);
    reveal.setHoveringButton(true);
    reveal.setHoveringZone(false);
    EXPECT_TRUE(reveal.isRevealed());
    reveal.holdAfterSelection();
    reveal.setHoveringButton(false);
    EXPECT_TRUE(reveal.isRevealed()) << "held after the pointer left";
    test::advance(0.6);
    reveal.holdAfterSelection(); // a second click restarts the hold
    // This is 1.5 seconds after the first hold but only 0.9 after the second. A hold lasts one
    // second, so without the restart the strip would already be hidden.
    test::advance(0.9);
    EXPECT_TRUE(reveal.isRevealed());
    test::advance(0.1);
    EXPECT_FALSE(reveal.isRevealed());
    // Only changes are reported: moving from zone to button and restarting the hold add no
    // entries.
    EXPECT_EQ(told, (std::vector<bool> { true, false }));

    // The pointer still over the strip when the hold ends keeps it revealed.
    reveal.holdAfterSelection();
    reveal.setHoveringZone(true);
    test::advance(1.0);
    EXPECT_TRUE(reveal.isRevealed());
    EXPECT_EQ(told, (std::vector<bool> { true, false, true }));
}

} // namespace
} // namespace palvo
