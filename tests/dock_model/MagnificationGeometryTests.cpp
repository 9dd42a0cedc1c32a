/*
 * Checks the arithmetic that enlarges dock tiles near the pointer. A geometry carries the sizes,
 * radius, strength and pointer position, and magnifiedTileSize turns it and a tile's centre into a
 * size. The other tests cover what comes before: building the geometry for a layout pass and
 * converting a canvas point into a position along the row of tiles.
 */
#include "dock_model/DockMagnificationService.h"
#include "dock_model/MagnificationGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace palvo;

namespace {
MagnificationGeometry geometry(double strength, std::optional<double> pointer, double base = 48, double large = 96,
    double radius = 120)
{
    return { base, large, radius, strength, pointer };
}
} // namespace

TEST(MagnifiedTileSize, SizeCurve)
{
    struct Case {
        std::string name;
        MagnificationGeometry geometry;
        double centre;
        double expected;
    };
    // Half of the 120 radius is 60, so centres 160 and 40 gain half of the 48 between base and
    // large: 48 + 24 = 72. At strength 0.5 the gain halves again: 48 + 12 = 60.
    const Case cases[] = {
        { "strength 0", geometry(0, 100), 100, 48 },
        { "negative strength", geometry(-0.5, 100), 100, 48 },
        { "large equal to base", geometry(1, 100, 48, 48), 100, 48 },
        { "large below base", geometry(1, 100, 48, 40), 100, 48 },
        { "no pointer", geometry(1, std::nullopt), 100, 48 },
        { "radius 0", geometry(1, 100, 48, 96, 0), 100, 48 },
        { "under the pointer, full strength", geometry(1, 100), 100, 96 },
        { "under the pointer, part strength", geometry(0.25, 100), 100, 48 + 48 * 0.25 },
        { "half the radius away", geometry(1, 100), 160, 72 },
        { "half the radius away on the other side", geometry(1, 100), 40, 72 },
        { "half the radius, half strength", geometry(0.5, 100), 160, 60 },
        { "at the radius", geometry(1, 100), 220, 48 },
        { "beyond the radius", geometry(1, 100), -500, 48 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(magnifiedTileSize(c.geometry, c.geometry.baseSize, c.centre), c.expected, 1e-9) << c.name;
}

TEST(MagnifiedTileSize, FallsSmoothlyAndSymmetricallyFromThePointer)
{
    const auto g = geometry(1, 300);
    double previous = magnifiedTileSize(g, 48, 300);
    // The walk goes past the radius of 120 to cover the flat part too, where the size must stay at
    // 48.
    for (double distance = 1; distance <= 130; distance += 1) {
        const double right = magnifiedTileSize(g, 48, 300 + distance);
        EXPECT_DOUBLE_EQ(right, magnifiedTileSize(g, 48, 300 - distance)) << distance;
        EXPECT_LE(right, previous) << distance;
        EXPECT_GE(right, 48) << distance;
        previous = right;
    }
}

TEST(MagnificationGeometry, LayoutPassScalesTheBaseAndDerivesTheRadiusButNotTheLargeSize)
{
    // 48 scaled by 0.5 gives 24, and the radius comes out as 60, 2.5 times the scaled base.
    const auto g = MagnificationGeometry::forLayoutPass(48, 0.5, 96, 0.75, 12.0);
    EXPECT_EQ(g, (MagnificationGeometry { 24, 96, 60, 0.75, 12.0 }));
}

TEST(MagnificationGeometry, PointerAlongTheAxis)
{
    struct Case {
        std::string name;
        std::optional<Point> pointer;
        Rect canvas;
        double tilesLength;
        MagnificationAxis axis;
        std::optional<double> expected;
    };
    // Centred tiles start (400 - 300) / 2 = 50 into the canvas, so 110 - 10 - 50 = 50. Overflowing
    // tiles get no negative start: length 500 gives 100, not 150. A width of -400 from 410 means a
    // left edge at 10.
    const Case cases[] = {
        { "no pointer", std::nullopt, { 10, 0, 400, 60 }, 300, MagnificationAxis::x, std::nullopt },
        { "tiles longer than the canvas", Point { 110, 30 }, { 10, 0, 400, 60 }, 500, MagnificationAxis::x, 100.0 },
        { "tiles centred in the canvas", Point { 110, 30 }, { 10, 0, 400, 60 }, 300, MagnificationAxis::x, 50.0 },
        { "tiles within half a point of the canvas", Point { 110, 30 }, { 10, 0, 400, 60 }, 400.4, MagnificationAxis::x,
            100.0 },
        { "vertical dock", Point { 30, 250 }, { 0, 50, 60, 400 }, 200, MagnificationAxis::y, 100.0 },
        { "canvas with a negative width", Point { 110, 30 }, { 410, 0, -400, 60 }, 500, MagnificationAxis::x, 100.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointerAlongAxis(c.pointer, c.canvas, c.tilesLength, c.axis), c.expected)
            << c.name;
}
