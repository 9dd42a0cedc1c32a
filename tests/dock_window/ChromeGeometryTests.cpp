/*
 * Checks the chrome's sizes, borders and image placement by calling free functions with plain
 * numbers, so no window, desktop or event loop is needed. The tests share no state and can run in
 * any order.
 */
#include "dock_window/ChromeGeometry.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(ChromeGeometry, CornersAreNoRounderThanHalfTheDock)
{
    // The expected values fit (48 + 2 * 6) / 2 = 30; the factor 0.5 shrinks the 6 as well, which
    // gives 15 and not 18.
    const double limit = chromeCornerRadiusLimit(48, 1, 6);
    EXPECT_DOUBLE_EQ(limit, 30);
    EXPECT_DOUBLE_EQ(chromeCornerRadiusLimit(48, 0.5, 6), 15);
    const ChromeCornerRadii radii = chromeCornerRadii(limit, { 40, 12, 30, 0 });
    EXPECT_EQ(radii, (ChromeCornerRadii { 30, 12, 30, 0 }));
    EXPECT_DOUBLE_EQ(radii.largest(), 30);
}

TEST(ChromeGeometry, RestsAgainstTheDockEdge)
{
    const Size host { 1000, 120 };
    // Centred along the edge, (1000 - 600) / 2 = 200, and flush with it across, 120 - 70 = 50.
    // Without a size the chrome fills the host.
    EXPECT_EQ(chromeRect(host, Size { 600, 70 }, ResolvedDockWindowPosition::bottom), (Rect { 200, 50, 600, 70 }));
    EXPECT_EQ(chromeRect(host, std::nullopt, ResolvedDockWindowPosition::bottom), (Rect { 0, 0, 1000, 120 }));
    const Size side { 120, 800 };
    EXPECT_EQ(chromeRect(side, Size { 70, 600 }, ResolvedDockWindowPosition::left), (Rect { 0, 100, 70, 600 }));
    EXPECT_EQ(chromeRect(side, Size { 70, 600 }, ResolvedDockWindowPosition::right), (Rect { 50, 100, 70, 600 }));
}

TEST(ChromeGeometry, ResizeAnimatesUnlessMagnificationFollowsThePointer)
{
    EXPECT_FALSE(chromeResizeAnimates(true, true));
    EXPECT_TRUE(chromeResizeAnimates(true, false));
    EXPECT_TRUE(chromeResizeAnimates(false, true));
}

TEST(ChromeGeometry, Border)
{
    const SymbolicColor red = SymbolicColor::deviceRGB(1, 0, 0);
    struct Case {
        std::optional<SymbolicColor> color;
        double width;
        bool glassOff;
        ChromeBorder expected;
    };
    // A colour given with no positive width yields no border rather than falling back to the
    // gradient; the gradient ignores the width of 5 and stays at 1.
    const Case cases[] = {
        { red, 2, false, { ChromeBorder::Kind::solid, red, 2 } },
        { red, -2, false, {} },
        { red, 0, true, {} },
        { std::nullopt, 5, false, { ChromeBorder::Kind::glassGradient, std::nullopt, 1 } },
        { std::nullopt, 5, true, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chromeBorder(c.color, c.width, c.glassOff), c.expected);
}

TEST(ChromeGeometry, BackgroundImage)
{
    EXPECT_EQ(chromeBackgroundImageRotation(ResolvedDockWindowPosition::bottom), 0);
    EXPECT_EQ(chromeBackgroundImageRotation(ResolvedDockWindowPosition::left), 90);
    EXPECT_EQ(chromeBackgroundImageRotation(ResolvedDockWindowPosition::right), -90);
    EXPECT_EQ(chromeBackgroundImageFrame(Size { 70, 600 }, ResolvedDockWindowPosition::left), (Size { 600, 70 }));
    EXPECT_EQ(chromeBackgroundImageFrame(Size { 600, 70 }, ResolvedDockWindowPosition::bottom), (Size { 600, 70 }));
    // A cap is as wide as the picture is high, but at most a third of its width: 60 for 300, 90 /
    // 3 = 30 for 90, and never under 1.
    EXPECT_EQ(chromeSpriteCapWidth(Size { 300, 60 }), 60);
    EXPECT_EQ(chromeSpriteCapWidth(Size { 90, 60 }), 30);
    EXPECT_EQ(chromeSpriteCapWidth(Size { 2, 1 }), 1);
}

TEST(ChromeGeometry, NoPlatformGlassOnThisDesktop)
{
    EXPECT_FALSE(chromeGlassLayerApplies(false, false));
    EXPECT_FALSE(chromeGlassLayerApplies(true, true));
    EXPECT_TRUE(chromeGlassLayerApplies(false, true));
}

