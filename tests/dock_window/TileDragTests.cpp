/*
 * Plays tile drags against a plain description of a dock, without a window. `Dock` holds the
 * tiles, `world()` turns them into the snapshot the drag functions read, and `drag()` sends
 * pointer positions through `tileDragChanged`, `pickUpCandidateTile` and `endTileDrag`, which
 * share one `TileDragState`. The release returns a commit whose store calls are compared as text.
 * Other tests step through the state by hand, or check the rules for draggable tiles, stacked
 * icons and the Space key directly.
 */
#include "dock_window/TileDrag.h"
#include "dock_window/TileDragKeyMonitor.h"
#include "foundation/Log.h"
#include "tiles/TileDraggable.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace palvo;

namespace {

// The bundle identifier also serves as the display name.
Tile dragApp(const QString& id, const QString& bundle) { return Tile { id, AppTile { bundle, bundle, std::nullopt } }; }
Tile widget(const QString& id)
{
    return Tile { id, WidgetTile { QStringLiteral("owner:calendar"), QStringLiteral("Calendar"), WidgetKind::calendar(),
                           QStringLiteral("owner"), TileSpan::one } };
}
// The folder's identifier is the whole tile id, prefix included. An empty member list gives a
// folder without applications.
Tile appFolder(const QString& id, const QStringList& members)
{
    AppFolderTile folder;
    folder.identifier = id;
    for (const QString& member : members)
        folder.apps.append(AppTile { member, member, std::nullopt });
    return Tile { id, folder };
}
Tile divider(const QString& id) { return Tile { id, TileContent::divider() }; }
Tile trash() { return Tile { QStringLiteral("trailing:trash"), TileContent::trash() }; }
Tile folder(const QString& id, const QString& path)
{
    FolderTile payload;
    payload.url = QUrl::fromLocalFile(path);
    return Tile { id, payload };
}

// A bottom dock whose shown tiles stand 48 points long every 50 points from x = 0, 64
// high: the Finder, pinned A, B, C and widget W, the running divider, running R, the
// trailing divider, folder F and the Trash. Each stored tile has its section's item;
// widgets have one in either section.
struct Dock {
    // The whole dock from the Finder to the Trash, dividers and running tiles included; dragged
    // tiles are looked up here by id.
    QList<Tile> tiles;
    // The stored pinned section. The Finder is not in it although its id starts with "pinned:", so
    // A has index 0 and W index 3.
    QList<Tile> pinned;
    QList<Tile> trailing;
    // The ids in drawing order. The position in this list alone sets a tile's frame: index 2
    // stands at x 100 to 148.
    QStringList shown;
    bool editing = false;

    static Dock standard()
    {
        Dock dock;
        const Tile finder = dragApp(QStringLiteral("pinned:com.apple.finder"), QStringLiteral("com.apple.finder"));
        const Tile a = dragApp(QStringLiteral("pinned:A"), QStringLiteral("com.example.A"));
        const Tile b = dragApp(QStringLiteral("pinned:B"), QStringLiteral("com.example.B"));
        const Tile c = dragApp(QStringLiteral("pinned:C"), QStringLiteral("com.example.C"));
        const Tile w = widget(QStringLiteral("pinned:W"));
        const Tile r = dragApp(QStringLiteral("running:R"), QStringLiteral("com.example.R"));
        const Tile f = folder(QStringLiteral("trailing:F"), QStringLiteral("/tmp/F"));
        // The order fixes the places the tests pass to `over`: Finder 0, A 1, B 2, C 3, W 4,
        // running divider 5, R 6, trailing divider 7, F 8, Trash 9.
        dock.tiles = { finder, a, b, c, w, divider(QStringLiteral("divider:running")), r, divider(QStringLiteral("divider:trailing")), f, trash() };
        dock.pinned = { a, b, c, w };
        dock.trailing = { f, trash() };
        for (const Tile& tile : dock.tiles)
            dock.shown.append(tile.id);
        return dock;
    }

    // Swaps the tile in all three lists, so the shown dock and the stored sections agree. `shown`
    // is left as it is, so the new tile has to carry the same id or its frame would name a tile
    // that is gone.
    void replace(const QString& id, const Tile& tile)
    {
        for (QList<Tile>* list : { &tiles, &pinned, &trailing })
            for (Tile& each : *list)
                if (each.id == id)
                    each = tile;
    }

    // Builds a fresh snapshot from copies of the lists; later changes to the `Dock` do not reach a
    // world already made.
    TileDragWorld world() const
    {
        TileDragWorld world;
        world.tiles = tiles;
        world.pinnedTiles = pinned;
        world.trailingTiles = trailing;
        world.editModeActive = editing;
        world.frames.edge = ResolvedDockWindowPosition::bottom;
        for (int i = 0; i < shown.size(); ++i) {
            const Rect frame(i * 50.0, 0, 48, 64);
            // An id shown twice keeps the extent of its first place, while the list of hit tiles
            // below gets both places.
            if (!world.frames.extents.contains(shown[i]))
                world.frames.extents.insert(shown[i], AxisExtent { frame.minX(), frame.width() });
            world.frames.tiles.push_back(DropHitTile { shown[i], frame, false, false });
        }
        // Says which tiles can be stored in the pinned section. The running application R and the
        // folder F get no item; a widget gets one wherever it stands, which lets it cross between
        // sections.
        world.pinnedItemForTile = [](const Tile& tile) -> std::optional<PinnedTileItem> {
            if (!tile.content.widget() && !tile.id.startsWith(QLatin1String("pinned:")))
                return std::nullopt;
            PinnedTileItem item;
            // Takes all that follows the first colon, so "pinned:W" becomes "W", the name seen in
            // `insertTrailingItem(W, 0)`.
            item.id = tile.id.section(QLatin1Char(':'), 1);
            item.kind = PinnedTileItemKind::widget;
            return item;
        };
        // The same rule for the trailing section: pinned A has no item here, W does.
        world.trailingItemForTile = [](const Tile& tile) -> std::optional<TrailingTileItem> {
            if (!tile.content.widget() && !tile.id.startsWith(QLatin1String("trailing:")))
                return std::nullopt;
            TrailingTileItem item;
            item.id = tile.id.section(QLatin1Char(':'), 1);
            item.kind = TrailingTileItemKind::widget;
            return item;
        };
        // Comes last, when the lists, the frames and both item functions are in place, so whatever
        // it prepares is based on the complete dock.
        world.prepare();
        return world;
    }
};

// The middle of the shown tile at `place` (its x moved by `dx`).
Point over(int place, double dx = 0) { return Point { place * 50.0 + 24 + dx, 32 }; }

// One drag as the gesture delivers it: changed events at the points, Space presses
// where a step says so, the ended event at the last point.
struct Step {
    Point point;
    // The press follows the changed event at this step's point, so it acts on the tile the pointer
    // has just reached.
    bool space = false;
};

struct DragRun {
    TileDragState state;
    TileDragCommit commit;
    std::vector<bool> spaceTaken;
};

// Runs one whole drag and returns the state after the release with its commit. `steps` must hold
// at least one step, since the first gives the starting point and the last the place of release.
DragRun drag(const Dock& dock, const QString& tileID, const std::vector<Step>& steps)
{
    DragRun run;
    // One snapshot serves the whole drag, so frames do not shift as tiles are picked up or gaps
    // open. It has to outlive `tile`, a pointer obtained from it.
    const TileDragWorld world = dock.world();
    const Tile* tile = world.tile(tileID);
    // A fatal assertion cannot be used in a function that returns a value, so an unknown id is
    // reported here and the empty run returned before the pointer is read.
    EXPECT_NE(tile, nullptr) << tileID.toStdString();
    if (!tile)
        return run;
    // Decided once, before the first event, and passed on with the changed events and the release
    // alike.
    const bool draggable = isDraggable(*tile, { world.isPinned(tileID), world.isTrailing(tileID) }, dock.editing);
    const Point start = steps.front().point;
    // The translation is measured from the first point. From `over(1)` at (74, 32) to `over(3,
    // 22)` at (196, 32) it is (122, 0).
    auto event = [&start](Point point) { return TileDragEvent { Size { point.x - start.x, point.y - start.y }, point }; };
    for (const Step& step : steps) {
        tileDragChanged(run.state, *tile, draggable, event(step.point), world);
        if (step.space)
            run.spaceTaken.push_back(pickUpCandidateTile(run.state, world));
    }
    // The last point has already had its changed event, so the release adds no movement of its
    // own.
    run.commit = endTileDrag(run.state, *tile, draggable, event(steps.back().point), world);
    return run;
}

// Text lets a test compare the calls, their arguments and their order in one step, and a failure
// prints them readably.
QStringList calls(const TileDragCommit& commit)
{
    QStringList result;
    for (const TileDragStoreCall& call : commit.calls)
        result.append(call.description());
    return result;
}

} // namespace

// Each release makes the store calls of its case, in order, and nothing else.
TEST(TileDrag, ReleasesCommitTheirStoreCallsInOrder)
{
    const Dock dock = Dock::standard();
    Dock withFolder = dock;
    withFolder.replace(QStringLiteral("pinned:C"), appFolder(QStringLiteral("pinned:C"), { QStringLiteral("com.example.X") }));
    Dock editing = dock;
    editing.editing = true;

    struct Case {
        const char* name;
        // Points at one of the docks declared above, which must therefore live as long as the
        // table.
        const Dock* dock;
        QString tile;
        std::vector<Step> steps;
        TileDragCommitCase expectedCase;
        // Checked apart from the case, because a case may come without calls: a reorder that ends
        // where it began is still `pinnedReorder`, with an empty list.
        QStringList expectedCalls;
    };
    // The offsets choose the part of a tile that is hit. `over(2, 22)` is x 146, inside B's frame
    // (100 to 148) but past its middle, so R is pinned after A and B, at index 2. `over(8, -18)`
    // is x 406, before the centre of F at 424, so the widget goes in front of F, at index 0. x 900
    // is far past the dock's end at 498. Pick-ups at `over(2, 2)` hit B's middle.
    const std::vector<Case> cases = {
        { "pinned application two places along", &dock, "pinned:A", { { over(1) }, { over(3, 22) } }, TileDragCommitCase::pinnedReorder,
            { "setPinnedTileOrder(pinned:B, pinned:C, pinned:A, pinned:W)" } },
        { "released at its starting place", &dock, "pinned:A", { { over(1) }, { over(3) }, { over(1) } }, TileDragCommitCase::pinnedReorder, {} },
        { "pinned widget over the Finder", &dock, "pinned:W", { { over(4) }, { over(0) } }, TileDragCommitCase::pinnedReorder, {} },
        { "pinned widget beyond the dock's end", &dock, "pinned:W", { { over(4) }, { Point { 900, 32 } } }, TileDragCommitCase::pinnedReorder, {} },
        { "pinned widget into the trailing section at 0", &dock, "pinned:W", { { over(4) }, { over(8, -18) } }, TileDragCommitCase::pinnedToTrailing,
            { "removePinnedItem(pinned:W)", "insertTrailingItem(W, 0)" } },
        { "running application pinned at 2", &dock, "running:R", { { over(6) }, { over(2, 22) } }, TileDragCommitCase::pinApplication,
            { "pinAppAtIndex(com.example.R, 2)" } },
        { "running application in the trailing section", &dock, "running:R", { { over(6) }, { over(8, -18) } }, TileDragCommitCase::noMutation, {} },
        { "pinned application folder in the trailing section", &withFolder, "pinned:C", { { over(3) }, { over(8, -18) } },
            TileDragCommitCase::pinnedReorder, {} },
        { "application onto another's middle", &dock, "pinned:A", { { over(1) }, { over(2) } }, TileDragCommitCase::group,
            { "groupApps(com.example.A -> pinned:B)" } },
        { "application onto another's outer band", &dock, "pinned:A", { { over(1) }, { over(2, 22) } }, TileDragCommitCase::pinnedReorder,
            { "setPinnedTileOrder(pinned:B, pinned:A, pinned:C, pinned:W)" } },
        { "widget on the Trash", &dock, "pinned:W", { { over(4) }, { over(9) } }, TileDragCommitCase::trash, { "removePinnedItem(pinned:W)" } },
        { "folder on the Trash in edit mode", &editing, "trailing:F", { { over(8) }, { over(9) } }, TileDragCommitCase::trash,
            { "removeTrailingItem(trailing:F)" } },
        { "running application on the Trash", &dock, "running:R", { { over(6) }, { over(9) } }, TileDragCommitCase::trash, {} },
        { "picked-up tiles stay when the dragged one goes on the Trash", &dock, "pinned:A",
            { { over(1) }, { over(2, 2), true }, { over(9) } }, TileDragCommitCase::trash, { "removePinnedItem(pinned:A)" } },
        { "picked-up tiles without a target", &dock, "pinned:A", { { over(1) }, { over(2, 2), true }, { over(0) } },
            TileDragCommitCase::collectedApps, {} },
        { "picked-up running application grouped with the dragged one", &dock, "pinned:A",
            { { over(1) }, { over(6), true }, { over(3) } }, TileDragCommitCase::group, { "groupApps(com.example.A, com.example.R -> pinned:C)" } },
        { "the Trash before the folder", &editing, "trailing:trash", { { over(9) }, { over(8, -19) } }, TileDragCommitCase::trailingReorder,
            { "setTrailingTileOrder(trailing:trash, trailing:F)" } },
        { "the Trash is never its own target", &editing, "trailing:trash", { { over(9) }, { over(9, 5) } }, TileDragCommitCase::trailingReorder, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DragRun run = drag(*c.dock, c.tile, c.steps);
        EXPECT_EQ(run.commit.commitCase, c.expectedCase);
        EXPECT_EQ(calls(run.commit), c.expectedCalls);
    }
}

// A tile the dock does not let go of starts no drag, and its release commits nothing.
TEST(TileDrag, TilesThatMayNotBeDraggedStayPut)
{
    const Dock dock = Dock::standard();
    // Edit mode is off here, which is what holds the folder and the Trash; the Finder and the
    // running divider are refused in edit mode as well.
    for (const char* id : { "pinned:com.apple.finder", "trailing:F", "trailing:trash", "divider:running" }) {
        SCOPED_TRACE(id);
        // A new capture for each id keeps the messages of earlier drags out, so `last()` is the
        // message of this release.
        LogCapture log;
        // The id's index in `shown` is its place, so the drag starts on the tile itself:
        // "trailing:F" is at 8 and starts at (424, 32). It then goes to the middle of B, where a
        // draggable application would group.
        const DragRun run = drag(dock, QString::fromLatin1(id), { { over(dock.shown.indexOf(QString::fromLatin1(id))) }, { over(2) } });
        EXPECT_FALSE(run.state.isActive());
        EXPECT_EQ(run.commit.commitCase, TileDragCommitCase::none);
        EXPECT_TRUE(log.messages(QStringLiteral("TileDrag")).last().startsWith(QStringLiteral("Drag ended without active source")));
    }
}

// The dock's rule for what may be dragged, by content, section and edit mode.
TEST(TileDrag, WhatMayBeDragged)
{
    // An application tile like R and, like R, in neither section; it differs by its
    // "folder-running:" id and is refused even in edit mode.
    const Tile folderRunning = dragApp(QStringLiteral("folder-running:F1:com.example.A"), QStringLiteral("com.example.A"));
    AppWindow window;
    const Tile minimized { QStringLiteral("minimized:1"), window };
    struct Case {
        Tile tile;
        TileSectionMembership membership;
        bool editing;
        bool expected;
    };
    // The first flag is membership in the pinned section, the second in the trailing one, in the
    // order `drag` passes them.
    const TileSectionMembership none {}, pinned { true, false }, trailing { false, true };
    // Application folders and widgets need a stored section but no edit mode. Spacers, dividers,
    // folders and the Trash need both, and for the Trash the section has to be the trailing one.
    // An application without a bundle identifier is refused even when pinned and editing.
    const std::vector<Case> cases = {
        { dragApp(QStringLiteral("pinned:A"), QStringLiteral("com.example.A")), pinned, false, true },
        { dragApp(QStringLiteral("running:R"), QStringLiteral("com.example.R")), none, false, true },
        { dragApp(QStringLiteral("pinned:com.apple.finder"), QStringLiteral("com.apple.finder")), pinned, true, false },
        { dragApp(QStringLiteral("pinned:empty"), QString()), pinned, true, false },
        { folderRunning, none, true, false },
        { minimized, trailing, true, false },
        { appFolder(QStringLiteral("pinned:F1"), {}), pinned, false, true },
        { appFolder(QStringLiteral("folder:F1"), {}), none, true, false },
        { widget(QStringLiteral("pinned:W")), pinned, false, true },
        { widget(QStringLiteral("trailing:W")), trailing, false, true },
        { widget(QStringLiteral("widget:W")), none, true, false },
        { Tile { QStringLiteral("pinned:S"), TileContent::spacer() }, pinned, false, false },
        { Tile { QStringLiteral("pinned:S"), TileContent::spacer() }, pinned, true, true },
        { Tile { QStringLiteral("trailing:D"), TileContent::divider() }, trailing, true, true },
        { Tile { QStringLiteral("divider:running"), TileContent::divider() }, none, true, false },
        { folder(QStringLiteral("trailing:F"), QStringLiteral("/tmp/F")), trailing, false, false },
        { folder(QStringLiteral("trailing:F"), QStringLiteral("/tmp/F")), trailing, true, true },
        { trash(), trailing, true, true },
        { trash(), pinned, true, false },
    };
    for (const Case& c : cases) {
        // The same id comes up with edit mode off and on, so the trace names the mode too.
        SCOPED_TRACE(c.tile.id.toStdString() + (c.editing ? " editing" : ""));
        EXPECT_EQ(isDraggable(c.tile, c.membership, c.editing), c.expected);
    }
}

// Only the middle 64 % of another application's frame (in both directions) groups; the
// bands around it move the tile instead. The minimum edges belong to the middle, the
// maximum edges do not.
TEST(TileDrag, TheMiddleOfAnApplicationGroups)
{
    const Dock dock = Dock::standard();
    // B's frame is x 100 ... 148, y 0 ... 64: its middle is x 108.64 ... 139.36, y 11.52 ... 52.48.
    struct Case {
        Point point;
        bool groups;
    };
    // The bands take 18 % on either side: 48 * 0.18 = 8.64 and 64 * 0.18 = 11.52. Points lie in
    // pairs just inside and just outside an edge, such as x 108.7 and 108.5, with the other
    // coordinate kept at the centre.
    const std::vector<Case> cases = {
        { { 124, 32 }, true },
        { { 108.7, 32 }, true },
        { { 108.5, 32 }, false },
        { { 139.3, 32 }, true },
        { { 139.5, 32 }, false },
        { { 124, 11.6 }, true },
        { { 124, 11.4 }, false },
        { { 124, 52.4 }, true },
        { { 124, 52.6 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        const DragRun run = drag(dock, QStringLiteral("pinned:A"), { { over(1) }, { c.point } });
        // Asks just whether the release groups; what a release in the band commits instead is
        // covered by the table of releases.
        EXPECT_EQ(run.commit.commitCase == TileDragCommitCase::group, c.groups);
    }
}

// A folder that already holds one of the dragged applications is no target for them.
TEST(TileDrag, AFolderHoldingADraggedApplicationIsNoTarget)
{
    Dock dock = Dock::standard();
    // The folder takes C's place and holds A, the very application that is dragged onto its
    // middle.
    dock.replace(QStringLiteral("pinned:C"), appFolder(QStringLiteral("pinned:C"), { QStringLiteral("com.example.A") }));
    EXPECT_EQ(drag(dock, QStringLiteral("pinned:A"), { { over(1) }, { over(3) } }).commit.commitCase, TileDragCommitCase::pinnedReorder);
    // The same drag with another member in the folder does group, so it was the shared application
    // that ruled the target out. The second replacement finds the tile because the id is still
    // "pinned:C".
    dock.replace(QStringLiteral("pinned:C"), appFolder(QStringLiteral("pinned:C"), { QStringLiteral("com.example.X") }));
    EXPECT_EQ(calls(drag(dock, QStringLiteral("pinned:A"), { { over(1) }, { over(3) } }).commit),
        QStringList { QStringLiteral("groupApps(com.example.A -> pinned:C)") });
}

// Space picks up the application under the pointer and refuses everything else.
TEST(TileDrag, PickUpTakesOnlyNewApplications)
{
    Dock dock = Dock::standard();
    // A second tile of application B, running.
    dock.tiles.insert(7, dragApp(QStringLiteral("running:B2"), QStringLiteral("com.example.B")));
    // Goes in at the same index as in `tiles`, which makes the new tile place 7 and moves what
    // follows up by one: the trailing divider is now 8, F 9 and the Trash 10.
    dock.shown.insert(7, QStringLiteral("running:B2"));

    struct Case {
        const char* name;
        QString tile;
        std::vector<Step> steps;
        // One entry for each step with a Space press, in order; steps that just move add none.
        std::vector<bool> taken;
        QStringList pickedUp;
    };
    // `over(2, -20)` is x 104, short of B's middle at 108.64, so nothing is taken. At place 7
    // stands the running tile of B: it is refused after the pinned one was picked up, so
    // applications are compared and not tile ids. Place 8 is the trailing divider.
    const std::vector<Case> cases = {
        { "an application's middle", "pinned:A", { { over(1) }, { over(2, 3), true } }, { true }, { "pinned:B" } },
        { "its outer band", "pinned:A", { { over(1) }, { over(2, -20), true } }, { false }, {} },
        { "twice without moving", "pinned:A", { { over(1) }, { over(2, 3), true }, { over(2, 3), true } }, { true, false }, { "pinned:B" } },
        { "another tile of an application already carried", "pinned:A", { { over(1) }, { over(2, 3), true }, { over(7), true } },
            { true, false }, { "pinned:B" } },
        { "a tile that is no application", "pinned:A", { { over(1) }, { over(8), true } }, { false }, {} },
        { "while a widget is dragged", "pinned:W", { { over(4) }, { over(2, 3), true } }, { false }, {} },
        { "three in a row", "pinned:A", { { over(1) }, { over(2, 3), true }, { over(3, 3), true }, { over(6), true } },
            { true, true, true }, { "pinned:B", "pinned:C", "running:R" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileDragState state;
        // The frames stay put after a pick-up, so C is still found at place 3 once B is carried.
        const TileDragWorld world = dock.world();
        const Tile* tile = world.tile(c.tile);
        ASSERT_NE(tile, nullptr);
        std::vector<bool> taken;
        const Point start = c.steps.front().point;
        for (const Step& step : c.steps) {
            // Passes `true` without asking `isDraggable`, as this test is about pick-ups alone.
            // The height is 0 because the steps all lie at y 32.
            tileDragChanged(state, *tile, true, TileDragEvent { Size { step.point.x - start.x, 0 }, step.point }, world);
            if (step.space)
                taken.push_back(pickUpCandidateTile(state, world));
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(state.additionalTileIDs, c.pickedUp);
    }

    // With no drag, Space is left alone.
    TileDragState idle;
    EXPECT_FALSE(pickUpCandidateTile(idle, dock.world()));
}

// A pick-up closes the open gap, and no destination opens again for the rest of the drag.
TEST(TileDrag, PickedUpTilesCloseTheGapForGood)
{
    const Dock dock = Dock::standard();
    const TileDragWorld world = dock.world();
    const Tile& a = *world.tile(QStringLiteral("pinned:A"));
    TileDragState state;
    tileDragChanged(state, a, true, TileDragEvent { {}, over(1) }, world);
    // `over(2, 20)` is x 144, 70 from the start at 74 and past B's middle. Without A the run is B,
    // C, W, so the gap after B has index 1.
    tileDragChanged(state, a, true, TileDragEvent { { 70, 0 }, over(2, 20) }, world);
    ASSERT_EQ(state.pinnedDestinationIndex, 1);
    // Back to x 127, in B's middle, which makes B the tile that Space would take.
    tileDragChanged(state, a, true, TileDragEvent { { 53, 0 }, over(2, 3) }, world);
    // The checks that follow mean nothing unless the pick-up succeeded, so a refusal ends the
    // test.
    ASSERT_TRUE(pickUpCandidateTile(state, world));
    EXPECT_FALSE(state.pinnedDestinationIndex.has_value());
    // One point over A's own place, one over the widget W and one over the trailing folder F, so
    // both sections are tried.
    for (double x : { 60.0, 230.0, 410.0 }) {
        tileDragChanged(state, a, true, TileDragEvent { { x - 74, 0 }, Point { x, 32 } }, world);
        EXPECT_FALSE(state.pinnedDestinationIndex.has_value()) << x;
        EXPECT_FALSE(state.trailingDestinationIndex.has_value()) << x;
    }
    // The picked-up tile has left the pinned run; the dragged one keeps its place.
    QStringList run;
    for (const Tile& tile : pinnedRunWithPreview(state, world))
        run.append(tile.id);
    EXPECT_EQ(run, (QStringList { "pinned:A", "pinned:C", "pinned:W" }));
}

// Crossing from the pinned section into the trailing one sets the trailing destination
// and clears the pinned one; the floating tile follows the pointer along the dock only.
TEST(TileDrag, DestinationsFollowThePointerAcrossSections)
{
    const Dock dock = Dock::standard();
    const TileDragWorld world = dock.world();
    const Tile& w = *world.tile(QStringLiteral("pinned:W"));
    TileDragState state;
    // The first event already opens the destination at the tile's own place, index 3 of A, B, C,
    // W, and records its frame at x 200.
    tileDragChanged(state, w, true, TileDragEvent { {}, over(4) }, world);
    EXPECT_EQ(state.pinnedDestinationIndex, 3);
    EXPECT_EQ(state.draggedTileInitialFrame, Rect(200, 0, 48, 64));
    // From (224, 32) by (230, 40) to (454, 72). That x is before the Trash's centre at 474, so the
    // destination is index 1, after F; y 72 lies below the 64 high frames.
    tileDragChanged(state, w, true, TileDragEvent { { 230, 40 }, Point { 454, 72 } }, world);
    EXPECT_FALSE(state.pinnedDestinationIndex.has_value());
    EXPECT_EQ(state.trailingDestinationIndex, 1);
    EXPECT_EQ(state.draggedTileOffset, 230);
    // The size is centred on the starting frame's centre (224, 32) and then moved along the dock:
    // x is 224 + 230 - 24 = 430, and y stays 0 whatever the pointer's vertical travel of 40.
    EXPECT_EQ(floatingTileFrame(state, Size { 48, 64 }, ResolvedDockWindowPosition::bottom), Rect(430, 0, 48, 64));
    // On a left dock the same offset runs along y: 32 + 230 - 24 = 238, while x is 224 - 32 = 192.
    EXPECT_EQ(floatingTileFrame(state, Size { 64, 48 }, ResolvedDockWindowPosition::left), Rect(192, 238, 64, 48));

    // The shown list: the widget keeps its clear place in the pinned section and opens
    // the gap before the Trash.
    const DockTileDragArrangement arrangement = tileDragArrangement(state, world);
    EXPECT_EQ(arrangement.draggedTileID, QStringLiteral("pinned:W"));
    EXPECT_FALSE(arrangement.pinned.destination.has_value());
    EXPECT_EQ(arrangement.trailing, (DockSectionDrag { 1, true }));
}

// An application that stands twice in the pinned section (a folder that collapsed into
// it) is passed to the store as often as the section holds it, or the store refuses the
// whole reorder.
TEST(TileDrag, ARepeatedPinnedApplicationKeepsEveryPlaceInAReorder)
{
    Dock dock = Dock::standard();
    // Only the stored section gets the second A; the shown dock still has one, so the frames and
    // places are unchanged.
    dock.pinned.insert(2, dock.pinned.at(0)); // A, B, A, C, W
    // x 55 is in front of A's middle, which begins at 58.64, so C goes before A. The shown A
    // stands for both stored ones, which end up side by side in the call although B stood between
    // them.
    const DragRun run = drag(dock, QStringLiteral("pinned:C"), { { over(3) }, { over(1, -19) } });
    EXPECT_EQ(calls(run.commit), QStringList { QStringLiteral("setPinnedTileOrder(pinned:C, pinned:A, pinned:A, pinned:B, pinned:W)") });
    ASSERT_EQ(run.commit.calls.size(), 1u);
    // Five ids for five stored places; dropping the repeated one would leave four.
    EXPECT_EQ(run.commit.calls[0].ids.size(), dock.pinned.size());
}

// The icons under the floating tile: the picked-up applications but the dragged one's,
// the last three at most, each turned and moved by its depth.
TEST(TileDrag, StackedIconsTurnAndMoveByDepth)
{
    struct Case {
        QStringList bundles;
        std::vector<StackedPickupIcon> expected;
    };
    // The templates for depths 1 to 3, with the bundle left empty. The turn and both shifts change
    // sign from one depth to the next.
    const StackedPickupIcon d1 { {}, -1.5, Point { -2.5, 5 } };
    const StackedPickupIcon d2 { {}, 5, Point { 5, -7.5 } };
    const StackedPickupIcon d3 { {}, -10.5, Point { -7.5, 10 } };
    // Takes the template by value, so filling in the name leaves it free for the next row.
    auto named = [](StackedPickupIcon icon, const char* bundle) {
        icon.bundleIdentifier = QString::fromLatin1(bundle);
        return icon;
    };
    // The first bundle is the dragged tile's own and gets no icon. The rest are listed deepest
    // first, and the last one picked up has depth 1: of a to e, b is dropped, and c, d and e get
    // depths 3, 2 and 1.
    const std::vector<Case> cases = {
        { { "a" }, {} },
        { { "a", "b" }, { named(d1, "b") } },
        { { "a", "b", "c" }, { named(d2, "b"), named(d1, "c") } },
        { { "a", "b", "c", "d", "e" }, { named(d3, "c"), named(d2, "d"), named(d1, "e") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundles.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(stackedPickupIcons(c.bundles), c.expected);
    }
}

// Only Space with no modifier at all (caps lock counted) reaches the pick-up.
TEST(TileDrag, TheKeyFilterTakesOnlyAPlainSpace)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Kept apart from the modifiers because Qt's keyboard modifier flags have none for caps
        // lock.
        bool capsLock;
        bool expected;
    };
    const std::vector<Case> cases = {
        { Qt::Key_Space, Qt::NoModifier, false, true },
        { Qt::Key_Space, Qt::ShiftModifier, false, false },
        { Qt::Key_Space, Qt::ControlModifier, false, false },
        { Qt::Key_Space, Qt::AltModifier, false, false },
        { Qt::Key_Space, Qt::MetaModifier, false, false },
        { Qt::Key_Space, Qt::NoModifier, true, false },
        { Qt::Key_Escape, Qt::NoModifier, false, false },
        { Qt::Key_A, Qt::NoModifier, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers.toInt() << " " << c.capsLock);
        EXPECT_EQ(isPlainSpacePress(c.key, c.modifiers, c.capsLock), c.expected);
    }
}

// The drag's logs name the tile and the numbers as the release saw them.
TEST(TileDrag, TheLogsNameTileAndTranslation)
{
    const Dock dock = Dock::standard();
    const TileDragWorld world = dock.world();
    const Tile& a = *world.tile(QStringLiteral("pinned:A"));
    // Has to exist before the first event, which is the one that logs the start.
    LogCapture log;
    TileDragState state;
    // The translation (3, 4) has length 5, the magnitude logged at the release. Its height is not
    // mirrored in the point, which stays at y 32.
    tileDragChanged(state, a, true, TileDragEvent { { 3, 4 }, over(1, 3) }, world);
    endTileDrag(state, a, true, TileDragEvent { { 3, 4 }, over(1, 3) }, world);
    // The messages are searched for whole lines, so others may stand between them, but the wording
    // and the six decimals must match exactly. The start index 0 shows again that the Finder is
    // not counted, and the reorder is logged although the order is unchanged.
    const QStringList messages = log.messages(QStringLiteral("TileDrag"));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "Drag started tile=pinned:A:app(com.example.A) pinnedSource=true trailingSource=false startPinnedIndex=0 startTrailingIndex=nil")));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "endDrag tile=pinned:A:app(com.example.A) translation=(3.000000,4.000000) magnitude=5.000000 draggedTileID=pinned:A")));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "Drag reordering pinned tile=pinned:A:app(com.example.A) finalPinnedIDs=pinned:A,pinned:B,pinned:C,pinned:W")));
}
