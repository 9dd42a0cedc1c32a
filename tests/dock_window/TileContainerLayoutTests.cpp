/*
 * Checks the dock's layout calculation from end to end without opening a window. A snapshot is
 * reduced to the visible tiles, these are grouped into sections and dividers, and a structure
 * built with the metrics holds the resting lengths and centres. Laying that structure out in a
 * canvas then gives frames, scrolling and magnification. Expected values are mostly written as
 * sums, so that padding, tiles and gaps can be read off separately. The small builders at the top
 * supply tiles, metrics and pointer inputs with defaults that many of the sums rely on.
 */
#include "dock_window/TileContainerLayout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

using namespace palvo;

namespace {

// Fills in just the fields the layout tests vary. An absent span is different from a span of one:
// an application that has a span is measured like a widget.
DockLayoutTile tile(const QString& id, DockTileKind kind = DockTileKind::app, std::optional<TileSpan> span = std::nullopt)
{
    DockLayoutTile t;
    t.id = id;
    t.kind = kind;
    t.span = span;
    return t;
}
DockLayoutTile layoutApp(const QString& id) { return tile(id); }
DockLayoutTile layoutDivider(const QString& id) { return tile(id, DockTileKind::divider); }
DockLayoutTile layoutWidget(const QString& id, TileSpan span) { return tile(id, DockTileKind::widget, span); }
DockLayoutTile layoutAppFolder(const QString& id, const QString& identifier)
{
    DockLayoutTile t = tile(id, DockTileKind::appFolder);
    t.appFolderIdentifier = identifier;
    return t;
}

// Reduces tiles to their ids, so one comparison checks order, missing tiles and unexpected extras
// together.
QStringList layoutIDs(const std::vector<DockLayoutTile>& tiles)
{
    QStringList result;
    for (const auto& t : tiles)
        result << t.id;
    return result;
}

// With these defaults a run of n applications is 16 + 48n long, 8 of padding at each end, and 64
// thick. Three applications give 160, a number many expectations below start from, so changing a
// default changes those sums too.
TileContainerMetrics metrics(double tileSize = 48, double spacing = 0, double padding = 8, double scale = 1,
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom)
{
    TileContainerMetrics m;
    m.tileSize = tileSize;
    m.tileSpacing = spacing;
    m.tileVerticalPadding = padding;
    m.contentScale = scale;
    m.edge = edge;
    return m;
}

std::vector<DockLayoutTile> layoutApps(int count, const QString& prefix = QStringLiteral("pinned:app"))
{
    std::vector<DockLayoutTile> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back(layoutApp(prefix + QString::number(i)));
    return tiles;
}

// At strength 1 the default large size lets a 48-point tile double to 96. Passing 48 as the large
// size leaves no room to grow, which one of the inactive cases uses.
TileMagnificationInputs magnifying(double strength, std::optional<Point> pointer, double largeSize = 96)
{
    TileMagnificationInputs in;
    in.magnificationEnabled = true;
    in.largeSize = largeSize;
    in.systemTileSize = 48;
    in.strength = strength;
    in.pointer = pointer;
    return in;
}

} // namespace

// ---- The visible list ----

TEST(TileContainerVisibleTiles, FinderPinnedRunningAndTrailingSections)
{
    DockTileSnapshot snapshot;
    // The stray application comes after the trailing divider but is not among the trailing ids, so
    // it is left out of the expected list. Standing behind that divider is not enough to be shown.
    snapshot.tiles = { layoutApp(kFinderTileID), layoutApp("pinned:A"), layoutDivider(kRunningDividerID), layoutApp("running:B"),
        layoutDivider(kTrailingDividerID), tile("trailing:F", DockTileKind::folder), layoutApp("stray-after-divider"),
        tile("trailing:trash", DockTileKind::trash) };
    snapshot.pinnedIDs = { "pinned:A" };
    snapshot.trailingIDs = { "trailing:F", "trailing:trash" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)),
        (QStringList { kFinderTileID, "pinned:A", kRunningDividerID, "running:B", kTrailingDividerID, "trailing:F",
            "trailing:trash" }));
}

// The pinned ids say which tiles belong to the run, not their order. B comes before A because the
// snapshot has them so, and X moves behind both although it stood between them.
TEST(TileContainerVisibleTiles, PinnedRunComesFirstWithoutFinderAndFollowsStoreOrder)
{
    DockTileSnapshot snapshot;
    snapshot.tiles = { layoutApp("pinned:B"), layoutApp("running:X"), layoutApp("pinned:A") };
    snapshot.pinnedIDs = { "pinned:A", "pinned:B" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)), (QStringList { "pinned:B", "pinned:A", "running:X" }));
}

TEST(TileContainerVisibleTiles, RunningFolderMembersFollowTheirFolder)
{
    DockTileSnapshot snapshot;
    // The middle part of a folder-running id is matched with the folder's identifier. F1 has a
    // folder here, so its member moves right behind it; the id without an identifier stays in the
    // running section; F2 has no folder in the snapshot and its member is dropped.
    snapshot.tiles = { layoutAppFolder("pinned:folder", "F1"), layoutApp("pinned:A"), layoutDivider(kRunningDividerID),
        layoutApp("folder-running:F1:com.x"), layoutApp("folder-running:plain"), layoutApp("folder-running:F2:com.y") };
    snapshot.pinnedIDs = { "pinned:folder", "pinned:A" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)),
        (QStringList { "pinned:folder", "folder-running:F1:com.x", "pinned:A", kRunningDividerID, "folder-running:plain" }));
}

TEST(TileContainerVisibleTiles, WidgetPlacementsStayBesideTheirPinnedApplication)
{
    // The store places a layoutWidget right after its application; the pinned run must not
    // push it behind every other pinned tile.
    DockTileSnapshot snapshot;
    // Neither widget id is listed as pinned. Each one keeps its place behind the application it
    // follows, in the pinned run as well as in the running one.
    snapshot.tiles = { layoutApp("pinned:A"), tile("widget:com.a:calendar", DockTileKind::widget), layoutApp("pinned:B"),
        layoutDivider(kRunningDividerID), layoutApp("running:C"), tile("widget:com.c:weather", DockTileKind::widget) };
    snapshot.pinnedIDs = { "pinned:A", "pinned:B" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)),
        (QStringList { "pinned:A", "widget:com.a:calendar", "pinned:B", kRunningDividerID, "running:C", "widget:com.c:weather" }));
}

TEST(TileContainerVisibleTiles, MinimizedWindowsStandBeforeTheFirstTrashOrAtTheEnd)
{
    DockTileSnapshot snapshot;
    // The windows come last in the snapshot but are expected ahead of the trash, in their own
    // order.
    snapshot.tiles = { layoutApp("pinned:A"), layoutDivider(kTrailingDividerID), tile("trailing:F", DockTileKind::folder),
        tile("trailing:trash", DockTileKind::trash), tile("window:1", DockTileKind::minimizedWindow),
        tile("window:2", DockTileKind::minimizedWindow) };
    snapshot.pinnedIDs = { "pinned:A" };
    snapshot.trailingIDs = { "trailing:F", "trailing:trash" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)),
        (QStringList { "pinned:A", kTrailingDividerID, "trailing:F", "window:1", "window:2", "trailing:trash" }));

    snapshot.trailingIDs = { "trailing:F" };
    // Index 3 is the trash. With it gone there is nothing to stand before, so the windows end the
    // list.
    snapshot.tiles.erase(snapshot.tiles.begin() + 3);
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)), (QStringList { "pinned:A", kTrailingDividerID, "trailing:F", "window:1", "window:2" }));
}

TEST(TileContainerVisibleTiles, NoTrailingDividerHidesTheTrailingRun)
{
    DockTileSnapshot snapshot;
    // Being listed as trailing does not help the trash here: without the divider that opens the
    // section it stays hidden.
    snapshot.tiles = { layoutApp("pinned:A"), tile("trailing:trash", DockTileKind::trash) };
    snapshot.pinnedIDs = { "pinned:A" };
    snapshot.trailingIDs = { "trailing:trash" };
    EXPECT_EQ(layoutIDs(visibleTiles(snapshot)), (QStringList { "pinned:A" }));
    EXPECT_TRUE(visibleTiles({}).empty());
}

// ---- Components ----

TEST(TileContainerComponents, SectionsBetweenDividers)
{
    const std::vector<DockLayoutTile> visible { layoutApp("A"), layoutApp("B"), layoutDivider(kRunningDividerID), layoutApp("C"),
        layoutDivider(kTrailingDividerID), layoutApp("D") };
    // The two well-known divider ids split the list and become components themselves. A
    // component's index counts components, while its first field points into the visible tiles: D
    // is in component 4 but is tile 5.
    const auto components = layoutComponents(visible);
    QStringList componentIDs;
    std::vector<int> indices;
    for (const auto& c : components) {
        componentIDs << c.componentID();
        indices.push_back(c.index);
    }
    EXPECT_EQ(componentIDs, (QStringList { "section:primary", kRunningDividerID, "section:running", kTrailingDividerID, "section:trailing" }));
    EXPECT_EQ(indices, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(components[0].count, 2);
    EXPECT_EQ(components[4].first, 5);
}

TEST(TileContainerComponents, LeadingDividerAndUserDividers)
{
    // A divider at the very start leaves no empty primary section in front of it. The running
    // section therefore has index 1 here and 2 in the test above, so an index cannot stand for a
    // particular section.
    const std::vector<DockLayoutTile> visible { layoutDivider(kRunningDividerID), layoutApp("C"), layoutDivider("pinned:custom-divider"), layoutApp("D") };
    const auto components = layoutComponents(visible);
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].kind, DockLayoutComponent::Kind::divider);
    EXPECT_EQ(components[1].sectionID, "running");
    EXPECT_EQ(components[1].index, 1);
    EXPECT_EQ(components[1].count, 3); // a layoutDivider placed by the user is an ordinary tile
}

// ---- Sizes ----

TEST(TileContainerSizes, MainAxisLengthPerKind)
{
    struct Case {
        DockLayoutTile tile;
        bool compact;
        bool vertical;
        double expected;
    };
    DockLayoutTile appWithWidget = layoutApp("A");
    appWithWidget.span = TileSpan::two;
    // A span of n takes n tiles and the n − 1 gaps between them: 3 × 64 + 2 × 4 = 200, and 2 × 64
    // + 4 = 132. Compacted, or on a vertical dock, it shrinks to one tile of 64. A divider takes
    // half a tile in both directions.
    const Case cases[] = {
        { layoutWidget("w", TileSpan::three), false, false, 200 },
        { layoutWidget("w", TileSpan::three), true, false, 64 },
        { layoutWidget("w", TileSpan::three), false, true, 64 },
        { tile("s", DockTileKind::smartStack, TileSpan::two), false, false, 132 },
        { appWithWidget, false, false, 132 },
        { layoutApp("A"), false, false, 64 },
        { layoutDivider("d"), false, false, 32 },
        { layoutDivider("d"), false, true, 32 },
        { tile("t", DockTileKind::trash), false, true, 64 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileMainAxisLength(c.tile, 64, 4, c.compact, c.vertical), c.expected) << c.tile.id.toStdString();
}

TEST(TileContainerSizes, MagnifiedFrameGrowsAlongAndAcross)
{
    // The tile has grown from 64 to 80, and the same 16 points are added to the thickness of 72,
    // giving 88. On a vertical dock the two lengths change places, and a tile at its resting size
    // keeps the plain thickness.
    EXPECT_EQ(tileFrameSize(layoutApp("A"), 80, 64, 72, 0, false, false), (Size { 80, 88 }));
    EXPECT_EQ(tileFrameSize(layoutApp("A"), 80, 64, 72, 0, false, true), (Size { 88, 80 }));
    EXPECT_EQ(tileFrameSize(layoutApp("A"), 64, 64, 72, 0, false, false), (Size { 64, 72 }));
}

TEST(TileContainerSizes, RunSize)
{
    const std::vector<DockLayoutTile> none;
    // An empty run still keeps its paddings of 8 at both ends, so its length is 16. On the left
    // edge it is one tile of 48 across, whereas the filled run on the right edge below is 64.
    EXPECT_EQ(tileRunSize(none, ResolvedDockWindowPosition::bottom, false, 48, 64, 4, 8), (Size { 16, 64 }));
    EXPECT_EQ(tileRunSize(none, ResolvedDockWindowPosition::left, false, 48, 64, 4, 8), (Size { 48, 16 }));
    const std::vector<DockLayoutTile> run { layoutApp("A"), layoutDivider("d"), layoutWidget("w", TileSpan::two) };
    // In order: both paddings, the application, the half-tile divider, the two-span widget with
    // its inner gap (2 × 48 + 4), and two gaps between tiles, 196 in all. On a side dock the
    // widget counts as 48, which makes it 144.
    EXPECT_EQ(tileRunSize(run, ResolvedDockWindowPosition::bottom, false, 48, 64, 4, 8), (Size { 16 + 48 + 24 + 100 + 8, 64 }));
    EXPECT_EQ(tileRunSize(run, ResolvedDockWindowPosition::right, false, 48, 64, 4, 8), (Size { 64, 16 + 48 + 24 + 48 + 8 }));
}

TEST(TileContainerStructure, TotalLengthAndCentres)
{
    const std::vector<DockLayoutTile> visible { layoutApp("A"), layoutApp("B"), layoutDivider(kRunningDividerID), layoutApp("C") };
    const auto s = makeTileContainerStructure(visible, metrics(48, 4, 8, 0.5));
    // T = 24, S = 2: 24 + 2 + 24, then 12, then 24; three gaps of 2 between components; 16 × 0.5.
    EXPECT_DOUBLE_EQ(s.totalContentLength, 50 + 12 + 24 + 4 + 8);
    // Centres are measured from the start of the content, after a padding scaled to 4. The divider
    // begins at 56 and is 12 long, so its centre is 62; C begins at 70, one gap further on, and
    // has its centre at 82.
    EXPECT_EQ(s.centres, (std::vector<double> { 4 + 12, 4 + 26 + 12, 4 + 52 + 6, 4 + 66 + 12 }));
}

// ---- Overflow ----

TEST(TileContainerScrolling, LongestSectionScrollsEarlierWinsTies)
{
    auto visible = layoutApps(6, "p");
    visible.push_back(layoutDivider(kRunningDividerID));
    auto running = layoutApps(6, "r");
    visible.insert(visible.end(), running.begin(), running.end());
    TileContainerMetrics m = metrics(48, 0);
    m.overflow = DockOverflowBehavior::scroll;
    const auto s = makeTileContainerStructure(visible, m);
    ASSERT_DOUBLE_EQ(s.totalContentLength, 16 + 288 + 24 + 288);

    // Content exactly as long as the room does not overflow, so there is nothing to scroll.
    EXPECT_FALSE(scrollingSection(s, s.totalContentLength).has_value());
    auto scroll = scrollingSection(s, 400);
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(scroll->sectionID, "primary");
    // The scrolling section gets what the rest leaves over: both paddings, the divider and the six
    // running tiles take 328 of the 400, which leaves 72.
    EXPECT_DOUBLE_EQ(scroll->length, 400 - 16 - 24 - 288);
    EXPECT_DOUBLE_EQ(scroll->leadingInset, 8);
    EXPECT_DOUBLE_EQ(scroll->trailingInset, 48 * 0.25); // the pinned separator shows

    // A seventh running tile makes that section 336 long against 288, so it is now the one to
    // scroll. It has the dock's end padding behind it and no leading inset. The rest still needs
    // 328, more than the 300 tried last.
    visible.push_back(layoutApp("r-extra"));
    const auto longer = makeTileContainerStructure(visible, m);
    scroll = scrollingSection(longer, 400);
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(scroll->sectionID, "running");
    EXPECT_DOUBLE_EQ(scroll->leadingInset, 0);
    EXPECT_DOUBLE_EQ(scroll->trailingInset, 8);

    // The other components already use up the room.
    EXPECT_FALSE(scrollingSection(longer, 300).has_value());
}

TEST(TileContainerScrolling, ScrollingSectionTilesLieInTheViewportContent)
{
    auto visible = layoutApps(10, "p");
    visible.push_back(layoutDivider(kRunningDividerID));
    visible.push_back(layoutApp("r0"));
    TileContainerMetrics m = metrics(48, 0);
    m.overflow = DockOverflowBehavior::scroll;
    const auto s = makeTileContainerStructure(visible, m);
    // The content is 16 + 480 + 24 + 48 = 568 long in a canvas of 300, so the ten pinned tiles
    // have to scroll.
    const auto layout = layoutTileContainer(s, Rect { 0, 0, 300, 80 }, {});
    ASSERT_TRUE(layout.scrolling.has_value());
    EXPECT_FALSE(layout.fitsCentered);
    EXPECT_TRUE(layout.frames[0].scrolls);
    EXPECT_DOUBLE_EQ(layout.frames[0].frame.x(), 8); // after the leading inset inside the content
    // The scrolled content carries its insets with it: 8 before the 480 points of tiles and a
    // quarter tile, 12, after them. Frames of scrolling tiles are measured within this content,
    // those of the other tiles within the container.
    EXPECT_DOUBLE_EQ(layout.scrollContentLength, 8 + 480 + 12);
    EXPECT_DOUBLE_EQ(layout.scrollViewport.width(), layout.scrolling->length);
    EXPECT_DOUBLE_EQ(layout.scrollViewport.x(), 0);
    EXPECT_FALSE(layout.frames[11].scrolls);
    // The layoutDivider and the last tile follow the section's footprint (its length less both insets).
    EXPECT_DOUBLE_EQ(layout.frames[10].frame.x(), 8 + (layout.scrolling->length - 8 - 12));
}

TEST(TileContainerAlignment, CentredOnlyAtFullScaleWhenItFits)
{
    const auto visible = layoutApps(3);
    const auto centred = layoutTileContainer(makeTileContainerStructure(visible, metrics()), Rect { 0, 0, 400, 100 }, {});
    EXPECT_TRUE(centred.fitsCentered);
    const double content = 16 + 3 * 48;
    // The content is 160 long, so it starts at 120 and the first tile at 128.
    EXPECT_DOUBLE_EQ(centred.frames[0].frame.x(), (400 - content) / 2 + 8);
    EXPECT_DOUBLE_EQ(centred.frames[0].frame.y(), 100 - 64); // against the bottom edge

    // At a scale of 0.98 the content is shorter still and would fit easily, yet it starts at the
    // canvas edge, with just its scaled padding in front. Fitting alone does not lead to centring.
    const auto scaled = layoutTileContainer(makeTileContainerStructure(visible, metrics(48, 0, 8, 0.98)), Rect { 0, 0, 400, 100 }, {});
    EXPECT_FALSE(scaled.fitsCentered);
    EXPECT_DOUBLE_EQ(scaled.frames[0].frame.x(), 8 * 0.98);
}

TEST(TileContainerAlignment, CompactedWidgetsThatFitStandOnTheCentredChrome)
{
    // Compaction can leave room: the chrome is then as long as the content and centred,
    // and the tiles must stand on it, where the pointer is mapped to.
    const std::vector<DockLayoutTile> visible { layoutApp("A"), layoutWidget("W", TileSpan::four), layoutApp("B") };
    // Uncompacted, the four-span widget would take 192 points and the content 304. Compacted it
    // takes one tile, and the content is 160 long, starting at 120.
    TileContainerMetrics m = metrics();
    m.compactsWidgets = true;
    const TileContainerStructure structure = makeTileContainerStructure(visible, m);
    const double content = 16 + 3 * 48;
    const auto still = layoutTileContainer(structure, Rect { 0, 0, 400, 100 }, {});
    EXPECT_DOUBLE_EQ(still.frames[0].frame.x(), (400 - content) / 2 + 8);

    TileMagnificationInputs pointer;
    pointer.magnificationEnabled = true;
    pointer.largeSize = 96;
    pointer.systemTileSize = 48;
    pointer.strength = 1;
    pointer.pointer = Point { 200, 80 }; // the middle of the layoutWidget
    const auto magnified = layoutTileContainer(structure, Rect { 0, 0, 400, 100 }, pointer);
    EXPECT_DOUBLE_EQ(magnified.renderedSizes[1], 96);
    // The widget's resting centre is 120 + 8 + 48 + 24 = 200, right under the pointer. Its
    // neighbours are equally far away and grow equally, so the centre must not move. Tiles laid
    // out from the canvas edge would miss the pointer here.
    EXPECT_DOUBLE_EQ(magnified.frames[1].frame.midX(), 200);
}

TEST(TileContainerAlignment, SideDocksStandAgainstTheirEdge)
{
    const auto visible = layoutApps(2);
    const auto left = layoutTileContainer(makeTileContainerStructure(visible, metrics(48, 0, 8, 1, ResolvedDockWindowPosition::left)),
        Rect { 0, 0, 100, 400 }, {});
    // Two tiles and the paddings are 112 long, so the content starts at 144 down the canvas and
    // the second tile at 200. Centring works along the vertical axis, while x depends on the edge:
    // 0 on the left, 100 − 64 = 36 on the right.
    EXPECT_EQ(left.frames[1].frame, (Rect { 0, (400 - 112) / 2 + 8 + 48, 64, 48 }));
    const auto right = layoutTileContainer(makeTileContainerStructure(visible, metrics(48, 0, 8, 1, ResolvedDockWindowPosition::right)),
        Rect { 0, 0, 100, 400 }, {});
    EXPECT_EQ(right.frames[0].frame, (Rect { 100 - 64, (400 - 112) / 2 + 8, 64, 48 }));
}

TEST(TileContainerLayoutZ, EarlierSectionsDrawAboveLaterOnes)
{
    const std::vector<DockLayoutTile> visible { layoutApp("A"), layoutDivider(kRunningDividerID), layoutApp("B") };
    const auto layout = layoutTileContainer(makeTileContainerStructure(visible, metrics()), Rect { 0, 0, 400, 100 }, {});
    EXPECT_EQ(layout.frames[0].z, 3);
    // The divider shares the top value with the section before it instead of taking the 2 that
    // lies between its neighbours.
    EXPECT_EQ(layout.frames[1].z, 3);
    EXPECT_EQ(layout.frames[2].z, 1);
}

TEST(TileContainerLayoutFlexibleSpacer, SharesTheRoomOfAFullAxisChromeOnly)
{
    std::vector<DockLayoutTile> visible { layoutApp("A"), tile("spacer", DockTileKind::flexibleSpacer), layoutApp("B") };
    TileContainerMetrics m = metrics();
    const auto fit = layoutTileContainer(makeTileContainerStructure(visible, m), Rect { 0, 0, 400, 100 }, {});
    // In a chrome that hugs its content the spacer is as wide as an ordinary tile, although 240
    // points of the canvas are free.
    EXPECT_DOUBLE_EQ(fit.frames[1].frame.width(), 48);
    m.axisSizing = DockWindowAxisSizing::fullAxis;
    const auto full = layoutTileContainer(makeTileContainerStructure(visible, m), Rect { 0, 0, 400, 100 }, {});
    // Across the full axis it takes all that the paddings and the two applications leave, 288,
    // which pushes B against the end padding.
    EXPECT_DOUBLE_EQ(full.frames[1].frame.width(), 400 - 16 - 96);
    EXPECT_DOUBLE_EQ(full.frames[2].frame.maxX(), 400 - 8);
}

// ---- Magnification ----

TEST(TileContainerMagnification, InactiveCasesRenderEveryTileAtBaseSize)
{
    const auto visible = layoutApps(5);
    const auto s = makeTileContainerStructure(visible, metrics());
    // This is the centre of the middle tile: the content starts at 72, and 72 + 8 + 96 + 24 = 200.
    // A pointer away from the tiles would leave them at 48 in any case and prove nothing.
    const Point pointer { 200, 50 };
    struct Case {
        const char* name;
        TileMagnificationInputs inputs;
    };
    // The first three entries start from inputs that do magnify, and each has a single flag
    // changed below. The last check of the test runs the same inputs unchanged and expects
    // magnification to be active.
    Case cases[] = {
        { "setting off", magnifying(1, pointer) },
        { "edit mode", magnifying(1, pointer) },
        { "tile dragged", magnifying(1, pointer) },
        { "large not above tile", magnifying(1, pointer, 48) },
    };
    cases[0].inputs.magnificationEnabled = false;
    cases[1].inputs.editModeActive = true;
    cases[2].inputs.tileDragged = true;
    for (const Case& c : cases) {
        const auto layout = layoutTileContainer(s, Rect { 0, 0, 400, 100 }, c.inputs);
        EXPECT_FALSE(layout.magnificationActive) << c.name;
        EXPECT_EQ(layout.growth, 0) << c.name;
        for (double r : layout.renderedSizes)
            EXPECT_EQ(r, 48) << c.name;
    }
    EXPECT_TRUE(layoutTileContainer(s, Rect { 0, 0, 400, 100 }, magnifying(1, pointer)).magnificationActive);
}

TEST(TileContainerMagnification, OverflowingScrollContentNeverMagnifies)
{
    TileContainerMetrics m = metrics();
    m.overflow = DockOverflowBehavior::scroll;
    const auto s = makeTileContainerStructure(layoutApps(20), m);
    // Twenty tiles are 976 long, so they overflow 300 and fit in 2000. A length of 0 means the
    // room is not known yet and must not count as overflow.
    EXPECT_FALSE(isMagnificationActive(s, magnifying(1, Point {}), 300));
    EXPECT_TRUE(isMagnificationActive(s, magnifying(1, Point {}), 2000));
    EXPECT_TRUE(isMagnificationActive(s, magnifying(1, Point {}), 0)); // before the first layout
}

TEST(TileContainerMagnification, WhichTilesGrow)
{
    EXPECT_FALSE(isMagnifiable(layoutDivider("d"), true, true));
    // A widget wider than one tile does not grow while it keeps its full span. Either flag reduces
    // it to one tile along the dock, and it then grows as an application does. A divider stays as
    // it is even with both flags set.
    EXPECT_FALSE(isMagnifiable(layoutWidget("w", TileSpan::two), false, false));
    EXPECT_TRUE(isMagnifiable(layoutWidget("w", TileSpan::two), true, false));
    EXPECT_TRUE(isMagnifiable(layoutWidget("w", TileSpan::two), false, true));
    EXPECT_TRUE(isMagnifiable(layoutWidget("w", TileSpan::one), false, false));
    EXPECT_TRUE(isMagnifiable(tile("t", DockTileKind::trash), false, false));
}

TEST(TileContainerMagnification, TileUnderThePointerReachesTheLargeSize)
{
    // Five 48-point tiles centred in a 400-point canvas: content 256 long from x = 72.
    const auto s = makeTileContainerStructure(layoutApps(5), metrics());
    const double contentStart = (400 - 256) / 2.0;
    const double centreOfThird = contentStart + 8 + 2 * 48 + 24;
    const auto layout = layoutTileContainer(s, Rect { 0, 0, 400, 100 }, magnifying(1, Point { centreOfThird, 60 }));
    EXPECT_DOUBLE_EQ(layout.renderedSizes[2], 96);
    EXPECT_GT(layout.renderedSizes[1], 48);
    // The growth falls off as a cosine over 2.5 tiles, 120 points. The first tile is 96 away, so
    // about 4.6 of the 48 extra points remain and it is drawn at about 52.6; the direct
    // neighbours, 48 away, reach about 79.4.
    EXPECT_DOUBLE_EQ(layout.renderedSizes[0], 48 + 48 * (std::cos(2 * 48 / 120.0 * M_PI) + 1) / 2);
    // The growth lengthens the chrome; the content stays centred, so no shift.
    EXPECT_GT(layout.growth, 48);
    // Together the five tiles grow by 120, so the content is 376 long and still fits in 400.
    EXPECT_EQ(layout.shift, 0);
    // The magnified tile grows upwards from the bottom edge.
    EXPECT_DOUBLE_EQ(layout.frames[2].frame.height(), 64 + 48);
    EXPECT_DOUBLE_EQ(layout.frames[2].frame.maxY(), 100);
    // Far tiles keep their size: 2.5 tiles or more from the pointer.
    const auto far = layoutTileContainer(makeTileContainerStructure(layoutApps(10), metrics()), Rect { 0, 0, 600, 100 },
        magnifying(1, Point { (600 - 496) / 2.0 + 8 + 24, 60 }));
    EXPECT_DOUBLE_EQ(far.renderedSizes[3], 48);
}

TEST(TileContainerMagnification, ScaledDockStillReachesTheFullLargeSize)
{
    const auto s = makeTileContainerStructure(layoutApps(3), metrics(64, 0, 8, 0.5));
    // T = 32; the content is 4 + 96 + 4 = 104 long, as long as the canvas.
    const auto layout = layoutTileContainer(s, Rect { 0, 0, 104, 60 }, magnifying(1, Point { 4 + 32 + 16, 30 }, 128));
    // The large size is not multiplied by the content scale: 64 here would mean that it had been
    // halved along with the tiles.
    EXPECT_DOUBLE_EQ(layout.renderedSizes[1], 128);
}

TEST(TileContainerMagnification, PointerMappingAtTheEnds)
{
    const auto s = makeTileContainerStructure(layoutApps(3), metrics(48, 4));
    const std::vector<double> rendered { 60, 80, 48 };
    // Positions are measured from the start of the content, which rests at 168 long. Here 5 lies
    // in the leading padding, before any tile has grown, so it maps to itself even though the
    // whole content grows by 44.
    const PointerMapping inset = magnifiedPointerMapping(s, rendered, 5);
    EXPECT_DOUBLE_EQ(inset.mapped, 5);
    EXPECT_DOUBLE_EQ(inset.growth, 12 + 32);
    const PointerMapping beyond = magnifiedPointerMapping(s, rendered, 500);
    // Past the last tile the whole growth lies before the pointer, so it is added once: 500 + 44.
    EXPECT_DOUBLE_EQ(beyond.mapped, 544);
    // Inside the second tile halfway: 8 + 60 + 4 + 40.
    EXPECT_DOUBLE_EQ(magnifiedPointerMapping(s, rendered, 8 + 48 + 4 + 24).mapped, 8 + 60 + 4 + 40);
    // In the gap before it: the gap keeps its length.
    EXPECT_DOUBLE_EQ(magnifiedPointerMapping(s, rendered, 8 + 48 + 2).mapped, 8 + 60 + 2);
    // With no tiles there is nothing to stretch, and the position comes back unchanged.
    EXPECT_EQ(magnifiedPointerMapping(makeTileContainerStructure({}, metrics()), {}, 7).mapped, 7);
}

TEST(TileContainerMagnification, OverflowingContentShiftsSoThePointStaysUnderThePointer)
{
    // Rescaled content exactly as long as the canvas plus one point: it does not fit.
    const auto s = makeTileContainerStructure(layoutApps(10), metrics(48, 0, 8, 1));
    const double canvas = s.totalContentLength - 1;
    // Ten points into the sixth tile. The content does not fit and so starts at the canvas edge,
    // which makes this position the same in the canvas and in the content.
    const double p = 8 + 5 * 48 + 10;
    const auto layout = layoutTileContainer(s, Rect { 0, 0, canvas, 100 }, magnifying(1, Point { p, 50 }));
    ASSERT_TRUE(layout.magnificationActive);
    const PointerMapping mapping = magnifiedPointerMapping(s, layout.renderedSizes, p);
    // The mapping tells where the hovered point ends up once the tiles before it have grown.
    // Moving the content back by that difference returns the point to the pointer, so the shift is
    // negative here.
    EXPECT_DOUBLE_EQ(layout.shift, p - mapping.mapped);
    EXPECT_LT(layout.shift, 0);
    // The point of the tile under the pointer is still under it.
    const Rect& under = layout.frames[5].frame;
    // Ten of 48 points is a fraction of the tile, so it is applied to the grown width. The frame's
    // position comes from a chain of sums and products, hence the small tolerance instead of an
    // exact comparison.
    EXPECT_NEAR(under.x() + 10.0 / 48 * under.width(), p, 1e-9);
}
