/*
 * Checks the rectangle arithmetic, with emphasis on its edge cases: null is distinct from empty, a
 * rectangle's max edges lie outside it, and flipping converts between a y axis that runs down and
 * one that runs up.
 */
#include "foundation/Geometry.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(Geometry, IntersectionUnionAndContainment)
{
    const Rect a(0, 0, 100, 50);
    struct Case {
        Rect other;
        Rect intersection;
        bool intersects;
    };
    const Case cases[] = {
        { Rect(50, 25, 100, 100), Rect(50, 25, 50, 25), true },
        { Rect(100, 0, 10, 10), Rect(100, 0, 0, 10), false }, // touching edge: zero width, no overlap
        { Rect(200, 0, 10, 10), Rect::null(), false },
        { Rect(110, 60, -20, -20), Rect(90, 40, 10, 10), true }, // negative sizes are standardized
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        const Rect result = a.intersection(c.other);
        // Nullness is compared first, and the values just for results that are not null.
        EXPECT_EQ(result.isNull(), c.intersection.isNull());
        if (!result.isNull()) {
            EXPECT_EQ(result, c.intersection);
        }
        EXPECT_EQ(a.intersects(c.other), c.intersects);
    }

    EXPECT_EQ(a.united(Rect(-10, 40, 20, 20)), Rect(-10, 0, 110, 60));
    // Null adds nothing to a union, so it can serve as the start when rectangles are gathered.
    EXPECT_EQ(Rect::null().united(a), a);
    EXPECT_TRUE(a.contains(Point { 0, 0 }));
    EXPECT_FALSE(a.contains(Point { 100, 10 })) << "max edges are outside";
    EXPECT_TRUE(a.contains(Rect(10, 10, 90, 40)));
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_TRUE(Rect(5, 5, 0, 10).isEmpty());
    // Taking 6 from both sides of a width of 10 leaves -2, which gives null, not a flipped
    // rectangle.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
}

TEST(Geometry, FlipBetweenTopLeftAndBottomLeftSpaces)
{
    const double firstScreenHeight = 900;
    // A window 100 pt below the top of the first screen, 200 pt tall.
    const Rect accessibility(10, 100, 300, 200);
    // The new y is 900 - 100 - 200 = 600; the same formula undoes itself.
    const Rect screen = accessibility.flipped(firstScreenHeight);
    EXPECT_EQ(screen, Rect(10, 600, 300, 200));
    EXPECT_EQ(screen.flipped(firstScreenHeight), accessibility);
    // A screen above the first one has negative accessibility y.
    EXPECT_EQ(Rect(0, -1080, 1920, 1080).flipped(firstScreenHeight), Rect(0, 900, 1920, 1080));
}
