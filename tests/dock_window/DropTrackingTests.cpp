/*
 * Checks where a drag over the dock would land and how the shown tile list makes room for it. The
 * row helper puts tiles at known places, so a position can be traced to a drop index, a region or
 * a tile by counting in tens. Its frames serve two uses: extents along the dock for indices and
 * regions, rectangles for hit tests. outsideDragTarget combines these for each kind of drag, and
 * visibleTiles puts a placeholder into the list at a section and index.
 */
#include "dock_window/DropTracking.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// A horizontal dock whose tiles stand 10 points long, one after the other from the
// canvas start, in the order given; "-" leaves a tile without a frame. Tiles named
// "app…" take documents, tiles named "stack…" spring open.
DropTrackingFrames row(const QStringList& ids, double canvasStart = 0)
{
    DropTrackingFrames frames;
    frames.canvasStart = canvasStart;
    double x = canvasStart;
    for (const QString& id : ids) {
        if (!id.startsWith(QLatin1Char('-'))) {
            // Start and length, not start and end: the tile's midpoint is x + 5.
            frames.extents.insert(id, AxisExtent { x, 10 });
            frames.tiles.push_back(DropHitTile { id, Rect(x, 0, 10, 10), id.startsWith(QLatin1String("app")), id.startsWith(QLatin1String("stack")) });
        }
        // Advances for an unframed tile too, which leaves a gap of 10, so the tile at place n
        // starts at canvasStart + 10 × n.
        x += 10;
    }
    return frames;
}

std::vector<QString> list(const QStringList& ids) { return { ids.begin(), ids.end() }; }

} // namespace

// The midpoint rule: before a tile's middle the index is that tile's place; exactly on it
// or beyond falls after it; past every framed tile it is the count. Tiles without a frame
// are passed over but still counted.
TEST(DropTracking, DropIndexFollowsTheMidpoints)
{
    // The framed midpoints are 5, 15, 25 and 45. "-d" would stand at 30 to 40 but has no extent.
    const DropTrackingFrames frames = row({ "a", "b", "c", "-d", "e" });
    const std::vector<QString> ids = list({ "a", "b", "c", "-d", "e" });
    struct Case {
        const char* name;
        double position;
        int index;
    };
    // At 25 the midpoints of a, b and c are reached, "-d" has none to compare, and e at 45 is the
    // first one ahead. Its place in the full list is 4, not the 3 that counting framed tiles would
    // give.
    const Case cases[] = {
        { "before everything", -50, 0 },
        { "in the first half of the first tile", 4.9, 0 },
        { "exactly on the first midpoint", 5, 1 },
        { "exactly on the midpoint of the tile at place 1", 15, 2 },
        { "exactly on the midpoint before an unframed tile", 25, 4 },
        { "an unframed tile is passed over", 36, 4 },
        { "before the last midpoint", 44.9, 4 },
        { "past the last midpoint", 45, 5 },
        { "far past the end", 500, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropIndex(ids, frames.extents, c.position), c.index);
    }
}

// The pinned region lies between the Finder and the first section divider; without the
// Finder it starts at the canvas. The trailing region runs from the trailing divider to
// the end of the last tile of the trailing run.
TEST(DropTracking, RegionsAreBoundedByTheFinderAndTheDividers)
{
    // Finder 0-10, p1 10-20, p2 20-30, running divider 30-40, r1 40-50, trailing divider 50-60, t1
    // 60-70, trash 70-80. The pinned region is therefore 10 to 30 and the trailing one 60 to 80,
    // both ends included.
    const DropTrackingFrames withFinder = row({ kFinderTileID, "p1", "p2", kRunningDividerID, "r1", kTrailingDividerID, "t1", "trash" });
    // There is no running divider here, so the trailing one, starting at 120, is the first section
    // divider and ends the pinned region that begins at 100.
    const DropTrackingFrames withoutFinder = row({ "p1", "p2", kTrailingDividerID, "t1" }, 100);
    // With no divider to end it there is no pinned region, even on a pinned tile.
    const DropTrackingFrames withoutDividers = row({ kFinderTileID, "p1" });
    const std::vector<QString> trailing = list({ "t1", "trash" });
    struct Case {
        const char* name;
        const DropTrackingFrames* frames;
        double position;
        bool pinned;
        bool trailing;
    };
    const Case cases[] = {
        { "on the Finder", &withFinder, 5, false, false },
        { "at the Finder's end", &withFinder, 10, true, false },
        { "on a pinned tile", &withFinder, 15, true, false },
        { "at the running divider's start", &withFinder, 30, true, false },
        { "on the running divider", &withFinder, 35, false, false },
        { "on a running tile", &withFinder, 45, false, false },
        { "at the trailing divider's end", &withFinder, 60, false, true },
        { "on the Trash's end", &withFinder, 80, false, true },
        { "past the Trash", &withFinder, 81, false, false },
        { "no Finder: the canvas start", &withoutFinder, 100, true, false },
        { "no Finder: before the canvas", &withoutFinder, 99, false, false },
        { "no dividers: nowhere", &withoutDividers, 15, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isInPinnedRegion(*c.frames, c.position), c.pinned);
        // The run has to name tiles these frames hold: the row without the Finder has t1 but no
        // Trash.
        EXPECT_EQ(isInTrailingRegion(*c.frames, c.frames == &withoutFinder ? list({ "t1" }) : trailing, c.position), c.trailing);
    }
    // Position 60 is inside the region when the run has tiles, so the empty run alone makes the
    // difference.
    EXPECT_FALSE(isInTrailingRegion(withFinder, {}, 60)) << "an empty trailing run has no region";
}

// What a drag from outside would do where the pointer is.
TEST(DropTracking, OutsideDragTargets)
{
    // Finder 0-10, app1 10-20, app2 20-30, stack 30-40, trailing divider 40-50,
    // t1 50-60, trash 60-70, t2 70-80.
    const DropTrackingFrames frames = row({ kFinderTileID, "app1", "app2", "stack", kTrailingDividerID, "t1", "trash", "t2" });
    DropSections sections;
    sections.pinned = list({ "app1", "app2", "stack" });
    sections.trailing = list({ "t1", "trash", "t2" });
    // The Trash's place within sections.trailing, not within the whole row.
    sections.trashIndex = 1;
    const std::vector<QString> run = sections.trailing;
    struct Case {
        const char* name;
        OutsideDragKind kind;
        double x;
        bool editing;
        OutsideDragTarget target;
    };
    using S = DockDropSection;
    // Targets read as index, section, tile that opens the drag, tile that springs open; {} is no
    // target. At 36 the pinned midpoints 15, 25 and 35 are passed, so the index is 3. At 78 the
    // trailing midpoints 55, 65 and 75 are passed too, but a folder's index is held at the Trash's
    // place, 1. An application dragged over app1 at 12 gets an index, while a folder at 15 is
    // opened by the tile.
    const Case cases[] = {
        { "an application before the first pinned midpoint", OutsideDragKind::app, 12, false, { 0, S::pinned, {}, {} } },
        { "an application past the last pinned midpoint", OutsideDragKind::app, 36, false, { 3, S::pinned, {}, {} } },
        { "an application over the trailing region: nowhere", OutsideDragKind::app, 55, false, {} },
        { "a folder onto an application opens with it", OutsideDragKind::folder, 15, false, { {}, {}, QStringLiteral("app1"), {} } },
        { "a folder over a spring-loading tile", OutsideDragKind::folder, 35, false, { {}, {}, {}, QStringLiteral("stack") } },
        { "a folder before the first trailing midpoint", OutsideDragKind::folder, 52, false, { 0, S::trailing, {}, {} } },
        { "a folder past the Trash lands at the Trash", OutsideDragKind::folder, 78, false, { 1, S::trailing, {}, {} } },
        { "a folder while editing: no application takes it", OutsideDragKind::folder, 15, true, {} },
        { "documents onto an application", OutsideDragKind::document, 25, false, { {}, {}, QStringLiteral("app2"), {} } },
        { "documents over the trailing region: no destination", OutsideDragKind::document, 55, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outsideDragTarget(c.kind, frames, sections, run, Point { c.x, 5 }, c.editing), c.target);
    }
}

// Only the topmost tile under the point counts: an application beneath another tile
// takes no documents.
TEST(DropTracking, HitTestsTakeTheTopmostTileOnly)
{
    // The list runs from back to front: the cover, added last, lies over the application between
    // 10 and 20. At 15 the search ends at the cover, which takes no documents, and does not go on
    // to the tile beneath.
    DropTrackingFrames frames;
    frames.tiles.push_back(DropHitTile { QStringLiteral("app"), Rect(0, 0, 20, 10), true, false });
    frames.tiles.push_back(DropHitTile { QStringLiteral("cover"), Rect(10, 0, 20, 10), false, false });
    EXPECT_EQ(documentTargetTileID(frames, Point { 5, 5 }, false), QStringLiteral("app"));
    EXPECT_EQ(documentTargetTileID(frames, Point { 15, 5 }, false), std::nullopt);
    EXPECT_EQ(documentTargetTileID(frames, Point { 20, 5 }, false), std::nullopt) << "the max edge is outside";
    // The last argument is edit mode, in which the same point no longer gives a target.
    EXPECT_EQ(documentTargetTileID(frames, Point { 5, 5 }, true), std::nullopt);
    EXPECT_EQ(springLoadTargetTileID(frames, Point { 5, 5 }, false), std::nullopt);
}

// The placeholder of each kind of drag shows only in its section.
TEST(DropTracking, PlaceholdersPerSource)
{
    EXPECT_TRUE(showsPlaceholder(OutsideDragKind::app, DockDropSection::pinned));
    EXPECT_FALSE(showsPlaceholder(OutsideDragKind::app, DockDropSection::trailing));
    EXPECT_TRUE(showsPlaceholder(OutsideDragKind::folder, DockDropSection::trailing));
    EXPECT_FALSE(showsPlaceholder(OutsideDragKind::folder, DockDropSection::pinned));
    // Documents have no placeholder in either section, in line with outsideDragTarget, which gives
    // them a tile to open with or nothing, but no index.
    EXPECT_FALSE(showsPlaceholder(OutsideDragKind::document, DockDropSection::pinned));
    EXPECT_FALSE(showsPlaceholder(OutsideDragKind::document, DockDropSection::trailing));
}

// The shown list takes the placeholder at its clamped place in its section's run.
TEST(DropTracking, ThePlaceholderJoinsItsRun)
{
    auto tile = [](const QString& id, DockTileKind kind = DockTileKind::app) { return DockLayoutTile { id, kind, std::nullopt, {}, -1 }; };
    DockTileSnapshot snapshot;
    // The minimized window comes after the Trash here, yet the shown lists below have it just
    // before the Trash: visibleTiles moves it.
    snapshot.tiles = { tile(kFinderTileID), tile("a"), tile("b"), tile("c"), tile("run"), tile(kTrailingDividerID, DockTileKind::divider),
        tile("f", DockTileKind::folder), tile("trash", DockTileKind::trash), tile("w", DockTileKind::minimizedWindow) };
    // These ids mark where each run begins and ends. "run" is not among them, so a pinned
    // placeholder past the end lands after c and before "run".
    snapshot.pinnedIDs = { "a", "b", "c" };
    snapshot.trailingIDs = { "f", "trash" };
    const DockLayoutTile preview = tile(kDropPreviewTileID);
    struct Case {
        const char* name;
        std::optional<DockDropPlaceholder> placeholder;
        QStringList shown;
    };
    using S = DockDropSection;
    const QString P = kDropPreviewTileID;
    const QString F = kFinderTileID;
    const QString D = kTrailingDividerID;
    // Indices are clamped to the run: pinned 99 becomes 3 and −1 becomes 0, while trailing 99
    // becomes 2, behind the Trash. Trailing 1 is counted among f and the Trash, without the
    // minimized window, so the placeholder stands right after f and ahead of w.
    const Case cases[] = {
        { "none", std::nullopt, { F, "a", "b", "c", "run", D, "f", "w", "trash" } },
        { "pinned, first", DockDropPlaceholder { S::pinned, 0, preview }, { F, P, "a", "b", "c", "run", D, "f", "w", "trash" } },
        { "pinned, in the middle", DockDropPlaceholder { S::pinned, 2, preview }, { F, "a", "b", P, "c", "run", D, "f", "w", "trash" } },
        { "pinned, past the end", DockDropPlaceholder { S::pinned, 99, preview }, { F, "a", "b", "c", P, "run", D, "f", "w", "trash" } },
        { "pinned, negative", DockDropPlaceholder { S::pinned, -1, preview }, { F, P, "a", "b", "c", "run", D, "f", "w", "trash" } },
        { "trailing, first", DockDropPlaceholder { S::trailing, 0, preview }, { F, "a", "b", "c", "run", D, P, "f", "w", "trash" } },
        { "trailing, at the Trash", DockDropPlaceholder { S::trailing, 1, preview }, { F, "a", "b", "c", "run", D, "f", P, "w", "trash" } },
        { "trailing, past the end", DockDropPlaceholder { S::trailing, 99, preview }, { F, "a", "b", "c", "run", D, "f", "w", "trash", P } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        // Comparing ids in order checks both the placeholder's place and that no other tile is
        // lost or moved by it.
        for (const DockLayoutTile& t : visibleTiles(snapshot, c.placeholder))
            shown.append(t.id);
        EXPECT_EQ(shown, c.shown);
    }
}
