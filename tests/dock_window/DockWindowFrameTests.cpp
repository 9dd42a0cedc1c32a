/*
 * Checks the arithmetic that turns a screen, a list of tiles and the dock's settings into the dock
 * window's frame. The frame tests start from bottomDock, change the fields they are about and
 * compare what computeDockFrame returns. Several of them alter the same inputs again and
 * recompute, so a field set for one step stays set for the next. Coordinates grow upward: a bottom
 * dock starts at the screen's lowest y. Other tests call the smaller functions for target screen,
 * chrome frame, animation time and scale directly.
 */
#include "dock_window/DockWindowFrame.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

Screen screen(const Rect& frame, const Rect& visible, const QString& id = QStringLiteral("main"))
{
    Screen s;
    s.identifier = id;
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}

// The visible top of 876 under a full top of 900 leaves a 24-point bar; four times 24 is the 96
// that the overflow tests take off 1440.
const Screen laptop = screen({ 0, 0, 1440, 900 }, { 0, 0, 1440, 876 });

// Kind and span keep their defaults, and such a tile measures one tile size along the dock. The
// lengths worked out below depend on that.
std::vector<DockLayoutTile> apps(int count)
{
    std::vector<DockLayoutTile> tiles;
    for (int i = 0; i < count; ++i) {
        DockLayoutTile t;
        t.id = QStringLiteral("pinned:%1").arg(i);
        tiles.push_back(t);
    }
    return tiles;
}

DockFrameInputs bottomDock(std::vector<DockLayoutTile> tiles, double tileSize = 48, double spacing = 4)
{
    DockFrameInputs in;
    in.screen = laptop;
    in.edge = ResolvedDockWindowPosition::bottom;
    in.tileSize = tileSize;
    in.tileSpacing = spacing;
    // Counts twice across the dock: 48 + 2 × 8 gives the chrome thickness of 64.
    in.tileVerticalPadding = 8;
    in.tiles = std::move(tiles);
    return in;
}

} // namespace

TEST(DockWindowFrame, ContentThatFitsSpansTheEdgeWithAChromeAsLongAsTheContent)
{
    // 19 tiles of 48 with 4 between them and 8 at both ends: 1000 long.
    DockFrameInputs in = bottomDock(apps(19));
    const DockFrame frame = computeDockFrame(in);
    EXPECT_EQ(frame.contentScale, 1);
    EXPECT_FALSE(frame.compactsWidgets);
    EXPECT_EQ(frame.chromeSize, (Size { 1000, 64 }));
    // The window takes the screen's full width although its chrome is 1000 long. The inner
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(frame.frame, (Rect { 0, 0, 1440, 64 }));

    in.hidden = true;
    // Hiding lowers the frame by its height less 2, so a 2-point strip stays on screen.
    EXPECT_EQ(computeDockFrame(in).frame, (Rect { 0, -64 + 2, 1440, 64 }));
}

TEST(DockWindowFrame, OverflowKeepsAMarginAndScalesTheContentDown)
{
    // 33 tiles of 48 without spacing: 1600 long on a 1440 screen.
    DockFrameInputs in = bottomDock(apps(33), 48, 0);
    DockFrame frame = computeDockFrame(in);
    EXPECT_DOUBLE_EQ(frame.limit, 1440 - 96);
    EXPECT_TRUE(frame.compactsWidgets);
    EXPECT_DOUBLE_EQ(frame.contentScale, 1344.0 / 1600);
    EXPECT_NEAR(frame.chromeSize.width, 1344, 1e-9);
    // Unlike a fitting dock, an overflowing one gets a window no longer than the limit, centred:
    // (1440 − 1344) / 2 = 48.
    EXPECT_EQ(frame.frame.x(), 48);
    EXPECT_EQ(frame.frame.width(), 1344);

    // With scroll the scale stays 1, nothing is compacted and the chrome stops at the limit.
    in.overflow = DockOverflowBehavior::scroll;
    frame = computeDockFrame(in);
    EXPECT_EQ(frame.contentScale, 1);
    EXPECT_FALSE(frame.compactsWidgets);
    EXPECT_EQ(frame.chromeSize, (Size { 1344, 64 }));
}

TEST(DockWindowFrame, CompactedWidgetsThatFitKeepTheFullScale)
{
    // Uncompacted, the content is 1264 + 192 = 1456, over 1440, so the widget is compacted. That
    // brings it to 1312, under the limit of 1344, and the scale, worked out from the compacted
    // length, stays 1.
    std::vector<DockLayoutTile> tiles = apps(26); // 16 + 1248
    DockLayoutTile widget;
    widget.id = "pinned:widget";
    widget.kind = DockTileKind::widget;
    widget.span = TileSpan::four; // 192, or 48 compacted
    tiles.push_back(widget);
    const DockFrame frame = computeDockFrame(bottomDock(tiles, 48, 0));
    EXPECT_TRUE(frame.compactsWidgets);
    EXPECT_EQ(frame.contentScale, 1);
    EXPECT_EQ(frame.chromeSize.width, 16 + 27 * 48);
}

TEST(DockWindowFrame, OneTooLongWithOnePointOfOverflow)
{
    // 1441 long: the margin applies, and the scale drops below 1.
    DockFrameInputs in = bottomDock(apps(1), 1425, 0);
    // Vertical padding lies across a bottom dock and adds nothing to its length; the 16 points
    // beyond the tile are the padding at both ends.
    in.tileVerticalPadding = 0;
    const DockFrame frame = computeDockFrame(in);
    // One point too many costs the whole margin: the limit falls from 1440 to 1344, which makes
    // the scale 1344 / 1441, about 0.93.
    EXPECT_DOUBLE_EQ(frame.limit, 1344);
    EXPECT_LT(frame.contentScale, 1);
}

TEST(DockWindowFrame, FullAxisIgnoresInsetsAndMargin)
{
    DockFrameInputs in = bottomDock(apps(33), 48, 0);
    in.axisSizing = DockWindowAxisSizing::fullAxis;
    // Set on all four sides so that an inset leaking into the limit or the frame would show.
    in.insetLeading = in.insetTrailing = in.insetTop = in.insetBottom = 10;
    DockFrame frame = computeDockFrame(in);
    EXPECT_DOUBLE_EQ(frame.limit, 1440);
    EXPECT_EQ(frame.chromeSize.width, 1440);
    EXPECT_EQ(frame.frame, (Rect { 0, 0, 1440, frame.chromeSize.height }));

    // Two tiles need only 16 + 96 = 112 points. The chrome is still stretched to 1440, but the
    // content is not enlarged to fill it.
    in.tiles = apps(2);
    frame = computeDockFrame(in);
    EXPECT_EQ(frame.chromeSize.width, 1440);
    EXPECT_EQ(frame.contentScale, 1);
}

TEST(DockWindowFrame, InsetsAroundAFittingDock)
{
    DockFrameInputs in = bottomDock(apps(3));
    // Leading and trailing come off the length, 1440 − 3 − 5 = 1432, while top and bottom add 2 +
    // 4 to the window's thickness.
    in.insetLeading = 3;
    in.insetTrailing = 5;
    in.insetTop = 2;
    in.insetBottom = 4;
    const DockFrame frame = computeDockFrame(in);
    EXPECT_DOUBLE_EQ(frame.limit, 1432);
    EXPECT_EQ(frame.frame, (Rect { 0, 0, 1440, 64 + 6 }));
}

TEST(DockWindowFrame, SideDocksUseTheVisibleFrame)
{
    // An origin away from zero exposes a result that forgets the screen's offset, and 775 against
    // 800 tells the visible height from the full one.
    const Screen second = screen({ 1440, 100, 1000, 800 }, { 1440, 100, 1000, 775 }, "second");
    DockFrameInputs in = bottomDock(apps(5));
    in.screen = second;
    in.edge = ResolvedDockWindowPosition::left;
    DockFrame frame = computeDockFrame(in);
    // The axes swap: 64 is now the width, and the length is the end padding, five tiles and four
    // gaps of 4.
    EXPECT_EQ(frame.chromeSize, (Size { 64, 16 + 5 * 48 + 16 }));
    EXPECT_EQ(frame.frame, (Rect { 1440, 100, 64, 775 }));
    in.hidden = true;
    EXPECT_EQ(computeDockFrame(in).frame.maxX(), 1440 + 2);

    in.edge = ResolvedDockWindowPosition::right;
    // The inputs are reused, so hidden must be put back before the resting frame of the next edge
    // is computed.
    in.hidden = false;
    EXPECT_EQ(computeDockFrame(in).frame, (Rect { 2440 - 64, 100, 64, 775 }));
    in.hidden = true;
    EXPECT_EQ(computeDockFrame(in).frame.minX(), 2440 - 2);

    // A bottom dock uses the whole screen frame, its bottom at the screen's bottom.
    in.edge = ResolvedDockWindowPosition::bottom;
    in.hidden = false;
    EXPECT_EQ(computeDockFrame(in).frame, (Rect { 1440, 100, 1000, 64 }));
}

TEST(DockWindowFrame, MagnificationHeadroom)
{
    struct Case {
        bool on;
        double tileSize;
        double largeSize;
        int tiles;
        double expected;
    };
    // 36 tiles of 64 overflow the 1440 screen: the scale is 1344 / 2320.
    const double overflowScale = 1344.0 / (16 + 36 * 64);
    // The first row fits, so its headroom is 128 − 64 = 64. In the last the scale is about 0.58:
    // tiles rest at about 37 points and need about 91 more to reach 128.
    const Case cases[] = {
        { true, 64, 128, 3, 64 },
        { false, 64, 128, 3, 0 },
        { true, 64, 64, 3, 0 },
        { true, 64, 128, 36, 128 - overflowScale * 64 },
    };
    for (const Case& c : cases) {
        DockFrameInputs in = bottomDock(apps(c.tiles), 64, 0);
        in.magnification = c.on;
        in.systemTileSize = c.tileSize;
        in.largeSize = c.largeSize;
        const DockFrame frame = computeDockFrame(in);
        EXPECT_NEAR(frame.magnificationHeadroom, c.expected, 1e-9);
        EXPECT_NEAR(frame.frame.height(), frame.chromeSize.height + c.expected, 1e-9);
    }
    // At half scale the headroom is large − k × tile size: 128 − 32.
    DockFrameInputs in = bottomDock(apps(3), 64, 0);
    in.magnification = true;
    in.systemTileSize = 64;
    in.largeSize = 128;
    // Integer division gives 72 tiles, 4624 points with the padding, so the scale is 1344 / 4624,
    // about 0.29. The check below reads that scale back from the result.
    in.tiles = apps(2 * 2320 / 64); // long enough for a small scale
    const DockFrame frame = computeDockFrame(in);
    EXPECT_NEAR(frame.magnificationHeadroom, 128 - frame.contentScale * 64, 1e-9);
}

TEST(DockWindowFrame, NoScreenAndNarrowScreens)
{
    DockFrameInputs in = bottomDock(apps(3));
    // Without a screen the length does not follow the content: three tiles would measure 168, but
    // 124 less the insets of 2 and 2 is 120.
    in.screen.reset();
    in.insetLeading = in.insetTrailing = 2;
    in.insetTop = in.insetBottom = 1;
    DockFrame frame = computeDockFrame(in);
    EXPECT_EQ(frame.contentScale, 1);
    EXPECT_FALSE(frame.compactsWidgets);
    EXPECT_EQ(frame.frame.width(), 124);
    in.edge = ResolvedDockWindowPosition::left;
    frame = computeDockFrame(in);
    EXPECT_EQ(frame.frame.height(), 2);

    in.edge = ResolvedDockWindowPosition::bottom;
    // Insets of 5 and 5 on a width of 3 would leave −7. The limit is held at 0, and a zero limit
    // gives scale 1.
    in.screen = screen({ 0, 0, 3, 100 }, { 0, 0, 3, 100 });
    in.insetLeading = in.insetTrailing = 5;
    frame = computeDockFrame(in);
    EXPECT_EQ(frame.limit, 0);
    EXPECT_EQ(frame.contentScale, 1);
}

TEST(DockWindowFrame, TargetScreen)
{
    const Screen a = screen({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, "a");
    const Screen b = screen({ 1440, 0, 1920, 1080 }, { 1440, 0, 1920, 1080 }, "b");
    const QList<Screen> screens { a, b };
    using T = DockWindowDisplayTarget;
    EXPECT_EQ(dockTargetScreen(screens, T::primaryDisplay, Point { 2000, 10 }, b, b)->identifier, "a");
    EXPECT_EQ(dockTargetScreen({}, T::primaryDisplay, std::nullopt, std::nullopt, b)->identifier, "b");
    EXPECT_EQ(dockTargetScreen(screens, T::displayContainingPointer, Point { 2000, 10 }, a, a)->identifier, "b");
    // The point lies on neither screen, so the fourth argument decides, then the fifth, then the
    // first screen in the list. With all of these absent the result is empty.
    EXPECT_EQ(dockTargetScreen(screens, T::displayContainingPointer, Point { -5, -5 }, b, a)->identifier, "b");
    EXPECT_EQ(dockTargetScreen(screens, T::displayContainingPointer, Point { -5, -5 }, std::nullopt, a)->identifier, "a");
    EXPECT_EQ(dockTargetScreen(screens, T::displayContainingPointer, std::nullopt, std::nullopt, std::nullopt)->identifier, "a");
    EXPECT_FALSE(dockTargetScreen({}, T::displayContainingPointer, std::nullopt, std::nullopt, std::nullopt).has_value());
}

TEST(DockWindowFrame, ChromeScreenFrameLiesAgainstTheEdge)
{
    const Rect window { 100, 0, 1000, 120 };
    EXPECT_FALSE(dockChromeScreenFrame(window, Size {}, ResolvedDockWindowPosition::bottom).has_value());
    EXPECT_FALSE(dockChromeScreenFrame(window, Size { 500, 0 }, ResolvedDockWindowPosition::bottom).has_value());
    // Centred along the edge: 100 + (1000 − 500) / 2 = 350.
    EXPECT_EQ(*dockChromeScreenFrame(window, Size { 500, 64 }, ResolvedDockWindowPosition::bottom), (Rect { 350, 0, 500, 64 }));
    const Rect side { 0, 100, 120, 800 };
    EXPECT_EQ(*dockChromeScreenFrame(side, Size { 64, 400 }, ResolvedDockWindowPosition::left), (Rect { 0, 300, 64, 400 }));
    // A chrome longer than the window is cut to its 800 points; x is 120 − 64 = 56, against the
    // right side.
    EXPECT_EQ(*dockChromeScreenFrame(side, Size { 64, 4000 }, ResolvedDockWindowPosition::right), (Rect { 56, 100, 64, 800 }));
}

TEST(DockWindowFrame, DefaultAnimationDuration)
{
    EXPECT_DOUBLE_EQ(dockFrameAnimationDuration(std::nullopt, 0), 0.16);
    EXPECT_DOUBLE_EQ(dockFrameAnimationDuration(std::nullopt, 1), 0.22);
    EXPECT_DOUBLE_EQ(dockFrameAnimationDuration(std::nullopt, 5), 0.5);
    // A duration passed in wins over the one derived from the second argument.
    EXPECT_DOUBLE_EQ(dockFrameAnimationDuration(0.18, 5), 0.18);
}

TEST(DockWindowFrame, ContentScaleAndCompactionRules)
{
    using E = ResolvedDockWindowPosition;
    using O = DockOverflowBehavior;
    // The edge picks which length is measured: the bottom dock reads 2000 and gets 1000 / 2000,
    // the left one reads 4000 and gets 1000 / 4000. Scrolling or a zero limit gives 1.
    EXPECT_EQ(dockContentScale(E::bottom, O::scroll, 2000, 10, 1000), 1);
    EXPECT_EQ(dockContentScale(E::bottom, O::rescale, 2000, 10, 0), 1);
    EXPECT_EQ(dockContentScale(E::bottom, O::rescale, 2000, 10, 1000), 0.5);
    EXPECT_EQ(dockContentScale(E::left, O::rescale, 2000, 10, 1000), 1);
    EXPECT_EQ(dockContentScale(E::left, O::rescale, 10, 4000, 1000), 0.25);
    EXPECT_FALSE(dockCompactsWidgets(E::bottom, O::scroll, 2000, 10, 1000));
    EXPECT_TRUE(dockCompactsWidgets(E::bottom, O::rescale, 2000, 10, 1000));
    // A length equal to the limit still fits.
    EXPECT_FALSE(dockCompactsWidgets(E::bottom, O::rescale, 1000, 10, 1000));
    EXPECT_FALSE(dockCompactsWidgets(E::bottom, O::rescale, 2000, 10, 0));
}

TEST(DockWindowFrame, TheOverflowMarginIsFourTimesTheScreensTopBar)
{
    struct Case {
        const char* what;
        Screen screen;
        double thickness;
    };
    // The gap at the top is what counts. On the second screen the visible frame ends at 40 + 1008
    // = 1048 under 1080, which gives 32; the 40 points below it are left out.
    const std::vector<Case> cases {
        { "a 24-point bar", laptop, 24 },
        { "a 32-point bar on a second screen", screen({ 1440, 0, 1920, 1080 }, { 1440, 40, 1920, 1008 }), 32 },
        { "no bar", screen({ 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }), 0 },
        { "a bar at the bottom only", screen({ 0, 0, 1440, 900 }, { 0, 30, 1440, 870 }), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(screenStatusBarThickness(c.screen), c.thickness) << c.what;
        // Content one point longer than the screen is wide keeps four bars free.
        DockFrameInputs in = bottomDock({});
        in.screen = c.screen;
        // The thickness is an input of its own, so it has to be measured from the same screen.
        in.statusBarThickness = screenStatusBarThickness(c.screen);
        in.tiles = apps(1);
        in.tileSize = c.screen.frame.width() + 1 - 16; // plus the 8-point padding at both ends
        const DockFrame out = computeDockFrame(in);
        EXPECT_DOUBLE_EQ(out.limit, c.screen.frame.width() - 4 * c.thickness) << c.what;
    }
}
