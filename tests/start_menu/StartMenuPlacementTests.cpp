/*
 * Compares the computed frame of the menu panel with a table of dock edges, dock frames and
 * screens. The panel stands 8 points from the dock, lines up with one of its sides, and is then
 * pushed back within 8 points of the visible frame. Coordinates grow upwards: a dock at y 4 with
 * height 70 puts the panel at 4 + 70 + 8 = 82.
 */
#include "start_menu/StartMenuPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace palvo;
using Edge = ResolvedDockWindowPosition;

namespace palvo {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Rect; in the unnamed namespace below it would not be found.
inline void PrintTo(const Rect& r, std::ostream* out) { *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")"; }
} // namespace palvo

namespace {

struct PlacementCase {
    const char* name;
    Edge edge;
    Rect anchor;
    Rect visible;
    Rect expected;
};

TEST(StartMenuPlacement, StandsBesideTheChromeOnEveryEdgeAndStaysInsideTheVisibleFrame)
{
    const Rect screen { 0, 0, 1920, 1080 };
    const Rect menuBarScreen { 0, 0, 1920, 1055 };
    // For a side dock the tops are level: 200 + 700 - 680 = 220. With the short one 400 + 200 -
    // 680 gives -80, which is raised to 8. The fractional panel spans 600.4 to 1328.4 and 82.3 to
    // 762.3, and rounding outwards makes it 729 by 681. On the small screen both limits cannot
    // hold, and the upper one gives 600 - 728 - 8 = -136.
    const PlacementCase cases[] = {
        { "bottom: left edges level, 8 above", Edge::bottom, { 600, 4, 700, 70 }, screen, { 600, 82, 728, 680 } },
        { "bottom near the right edge: pushed left", Edge::bottom, { 1500, 4, 400, 70 }, screen, { 1920 - 728 - 8, 82, 728, 680 } },
        { "bottom near the left edge: pushed right", Edge::bottom, { 2, 4, 400, 70 }, screen, { 8, 82, 728, 680 } },
        { "left: tops level, 8 to the right", Edge::left, { 4, 200, 70, 700 }, screen, { 82, 220, 728, 680 } },
        { "left with a short chrome: raised off the bottom", Edge::left, { 4, 400, 70, 200 }, screen, { 82, 8, 728, 680 } },
        { "right: 8 to the left", Edge::right, { 1846, 200, 70, 700 }, screen, { 1846 - 8 - 728, 220, 728, 680 } },
        { "right with a tall chrome: lowered under the top", Edge::right, { 1846, 0, 70, 1080 }, menuBarScreen, { 1110, 1055 - 680 - 8, 728, 680 } },
        { "top: 8 below", Edge::top, { 600, 1000, 700, 70 }, screen, { 600, 1000 - 8 - 680, 728, 680 } },
        { "fractional anchor: whole points outwards", Edge::bottom, { 600.4, 4, 700, 70.3 }, screen, { 600, 82, 729, 681 } },
        { "a screen too small: the upper limit wins", Edge::bottom, { 10, 4, 100, 40 }, { 0, 0, 600, 500 }, { -136, -188, 728, 680 } },
        { "a second screen to the right", Edge::bottom, { 2100, 4, 500, 70 }, { 1920, 0, 1280, 1024 }, { 2100, 82, 728, 680 } },
        { "clamped within the second screen", Edge::bottom, { 2500, 4, 500, 70 }, { 1920, 0, 1280, 1024 }, { 3200 - 728 - 8, 82, 728, 680 } },
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartMenuPlacement::panelFrame(c.edge, c.anchor, c.visible), c.expected);
    }
}

} // namespace
