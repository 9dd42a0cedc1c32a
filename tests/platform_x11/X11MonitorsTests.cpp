#include "platform/linux/x11/X11Monitors.h"

#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace palvo;

namespace {

// Two monitors side by side in a root of 2720 × 900 (root coordinates, y down): a
// 1440 × 900 one on the left and a shorter 1280 × 800 one on the right, tops in line.
const Rect kLeft { 0, 0, 1440, 900 };
const Rect kRight { 1440, 0, 1280, 800 };
constexpr double kRootWidth = 2720;
constexpr double kRootHeight = 900;

// A strut with only the given band: its extent and its first and last row or column.
WindowStrut band(ReservedScreenEdge edge, std::uint32_t extent, std::uint32_t first, std::uint32_t last)
{
    WindowStrut s {};
    switch (edge) {
    case ReservedScreenEdge::left: s[0] = extent, s[4] = first, s[5] = last; break;
    case ReservedScreenEdge::right: s[1] = extent, s[6] = first, s[7] = last; break;
    case ReservedScreenEdge::top: s[2] = extent, s[8] = first, s[9] = last; break;
    case ReservedScreenEdge::bottom: s[3] = extent, s[10] = first, s[11] = last; break;
    }
    return s;
}

} // namespace

TEST(X11Monitors, EachMonitorLeavesOutOnlyTheBandsOtherPanelsKeepOnIt)
{
    struct Case {
        const char* what;
        QList<WindowStrut> struts;
        Rect left;
        Rect right;
    };
    const std::vector<Case> cases {
        { "nothing reserved", {}, kLeft, kRight },
        { "a panel along the bottom of the left monitor", { band(ReservedScreenEdge::bottom, 30, 0, 1439) }, { 0, 0, 1440, 870 }, kRight },
        // The right monitor's bottom edge stands 100 rows above the root's.
        { "a panel along the bottom of the shorter monitor", { band(ReservedScreenEdge::bottom, 130, 1440, 2719) }, kLeft, { 1440, 0, 1280, 770 } },
        { "a panel along the right of the right monitor", { band(ReservedScreenEdge::right, 40, 0, 799) }, kLeft, { 1440, 0, 1240, 800 } },
        { "a bar across the top of both (the older four extents)", { strutFromExtents({ 0, 0, 24, 0 }) }, { 0, 24, 1440, 876 }, { 1440, 24, 1280, 776 } },
        { "a dock on the left of the left monitor (the older four extents)", { strutFromExtents({ 48, 0, 0, 0 }) }, { 48, 0, 1392, 900 }, kRight },
        // A panel on the right monitor's left edge that measured its strut from the root:
        // it reaches across the whole left monitor, which keeps all of it.
        { "a band that would leave nothing of a monitor", { band(ReservedScreenEdge::left, 1480, 0, 799) }, kLeft, { 1480, 0, 1240, 800 } },
        { "bands from two panels add up", { band(ReservedScreenEdge::bottom, 30, 0, 1439), band(ReservedScreenEdge::top, 24, 0, 2719) },
            { 0, 24, 1440, 846 }, { 1440, 24, 1280, 776 } },
        { "a band running backwards reserves nothing", { band(ReservedScreenEdge::bottom, 30, 1439, 0) }, kLeft, kRight },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitorUsableArea(kLeft, c.struts, kRootWidth, kRootHeight), c.left) << c.what;
        EXPECT_EQ(monitorUsableArea(kRight, c.struts, kRootWidth, kRootHeight), c.right) << c.what;
    }
}

TEST(X11Monitors, AStrutKeepsADocksBandFreeOnlyWhereNoOtherMonitorLiesBeyondIt)
{
    struct Case {
        const char* what;
        QList<Rect> monitors;
        ReservedScreenEdge edge;
        Rect band;
        std::optional<WindowStrut> expected;
    };
    const QList<Rect> sideBySide { kLeft, kRight };
    const QList<Rect> stacked { { 0, 0, 1440, 900 }, { 0, 900, 1440, 900 } };
    const std::vector<Case> cases {
        { "left dock on the left monitor", sideBySide, ReservedScreenEdge::left, { 0, 300, 68, 300 }, band(ReservedScreenEdge::left, 68, 300, 599) },
        { "right dock on the right monitor", sideBySide, ReservedScreenEdge::right, { 2652, 200, 68, 400 }, band(ReservedScreenEdge::right, 68, 200, 599) },
        { "bottom dock on the left monitor", sideBySide, ReservedScreenEdge::bottom, { 100, 832, 1240, 68 }, band(ReservedScreenEdge::bottom, 68, 100, 1339) },
        // The shorter monitor's bottom edge does not touch the root's, but nothing but
        // the root's empty corner lies between them.
        { "bottom dock on the shorter monitor", sideBySide, ReservedScreenEdge::bottom, { 1540, 732, 1080, 68 }, band(ReservedScreenEdge::bottom, 168, 1540, 2619) },
        { "left dock on the right monitor", sideBySide, ReservedScreenEdge::left, { 1440, 200, 68, 400 }, std::nullopt },
        { "right dock on the left monitor", sideBySide, ReservedScreenEdge::right, { 1372, 200, 68, 400 }, std::nullopt },
        { "bottom dock on the upper of two stacked monitors", stacked, ReservedScreenEdge::bottom, { 100, 832, 1240, 68 }, std::nullopt },
        { "bottom dock on the lower of two stacked monitors", stacked, ReservedScreenEdge::bottom, { 100, 1732, 1240, 68 }, band(ReservedScreenEdge::bottom, 68, 100, 1339) },
    };
    for (const Case& c : cases) {
        const double rootHeight = c.monitors == stacked ? 1800 : kRootHeight;
        const double rootWidth = c.monitors == stacked ? 1440 : kRootWidth;
        EXPECT_EQ(strutForBandOnMonitors(c.edge, c.band, c.monitors, rootWidth, rootHeight), c.expected) << c.what;
    }
}

TEST(X11Monitors, XineramaHeadsStandInOnlyWhereTheWindowSystemReportsOneMonitor)
{
    const QList<Rect> twoHeads { kLeft, kRight };
    const QList<Rect> whole { { 0, 0, 2720, 900 } };
    EXPECT_EQ(chooseMonitors(twoHeads, whole), twoHeads) << "the window system's monitors first";
    EXPECT_EQ(chooseMonitors(whole, twoHeads), twoHeads) << "one screen over two heads";
    EXPECT_EQ(chooseMonitors(whole, { kLeft }), whole);
    EXPECT_EQ(chooseMonitors(whole, {}), whole) << "no Xinerama";
    EXPECT_EQ(chooseMonitors(whole, { kLeft, { 0, 0, 1280, 800 } }), whole) << "a head within another mirrors it";
}
