#include "dock_window/CoveringWindows.h"
#include "dock_window/DockWindowFrame.h"
#include "dock_window/DropTracking.h"
#include "dock_window/TileContainerLayout.h"
#include "dock_window/TileDrag.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace palvo;

namespace {

constexpr int fullDock = 60;

// A dock of `count` tiles shaped like a full one: two thirds pinned applications and a
// span-two widget, the running section, the trailing section with folders and the
// Trash. At 60 tiles: 40 pinned, 12 running, 3 folders.
DockTileSnapshot snapshotOf(int count)
{
    const int folders = std::max(1, count / 20);
    const int running = std::max(1, count / 5);
    const int pinned = std::max(1, count - running - folders - 5);
    DockTileSnapshot snapshot;
    auto add = [&](QString id, DockTileKind kind, std::optional<TileSpan> span = std::nullopt) {
        DockLayoutTile tile;
        tile.id = std::move(id);
        tile.kind = kind;
        tile.span = span;
        tile.sourceIndex = static_cast<int>(snapshot.tiles.size());
        snapshot.tiles.push_back(tile);
        return snapshot.tiles.back().id;
    };
    add(kFinderTileID, DockTileKind::app);
    for (int i = 0; i < pinned; ++i)
        snapshot.pinnedIDs.insert(add(QStringLiteral("pinned:app%1").arg(i), DockTileKind::app));
    snapshot.pinnedIDs.insert(add(QStringLiteral("pinned:widget"), DockTileKind::widget, TileSpan::two));
    add(kRunningDividerID, DockTileKind::divider);
    for (int i = 0; i < running; ++i)
        add(QStringLiteral("running:app%1").arg(i), DockTileKind::app);
    add(kTrailingDividerID, DockTileKind::divider);
    for (int i = 0; i < folders; ++i)
        snapshot.trailingIDs.insert(add(QStringLiteral("trailing:folder%1").arg(i), DockTileKind::folder));
    snapshot.trailingIDs.insert(add(QStringLiteral("trailing:trash"), DockTileKind::trash));
    return snapshot;
}

// The canvas of a bottom dock as wide as its tiles (48 pt tiles, 4 pt gaps, room to magnify).
Rect canvasFor(int count) { return Rect { 0, 0, std::max(1440.0, 52.0 * count + 200), 100 }; }

// Where the pointer sweeps along: the middle part of the dock.
double sweepStart(int count) { return canvasFor(count).width() * 0.2; }
double sweepEnd(int count) { return canvasFor(count).width() * 0.8; }

TileContainerMetrics metrics()
{
    TileContainerMetrics m;
    m.tileSize = 48;
    m.tileSpacing = 4;
    m.contentScale = 0.5;
    return m;
}

TileMagnificationInputs magnifying(double pointerX)
{
    TileMagnificationInputs in;
    in.magnificationEnabled = true;
    in.largeSize = 96;
    in.systemTileSize = 48;
    in.strength = 0.8;
    in.pointer = Point { pointerX, 40 };
    return in;
}

// One full pass from the store's tiles: visible list, components, structure and the
// magnified layout of every tile.
void BM_TileContainerFullLayoutPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const DockTileSnapshot snapshot = snapshotOf(count);
    if (static_cast<int>(snapshot.tiles.size()) != count)
        state.SkipWithError("the dock does not have the asked number of tiles");
    const Rect canvas = canvasFor(count);
    TileContainerLayout layout;
    double x = sweepStart(count);
    for (auto _ : state) {
        const TileContainerStructure structure = makeTileContainerStructure(visibleTiles(snapshot), metrics());
        layoutTileContainer(structure, canvas, magnifying(x), layout);
        benchmark::DoNotOptimize(layout.frames.data());
        x = x > sweepEnd(count) ? sweepStart(count) : x + 7;
    }
    state.SetComplexityN(count);
}
// 10 to 500 tiles; 60 is the full dock.
BENCHMARK(BM_TileContainerFullLayoutPass)->Arg(10)->Arg(60)->Arg(125)->Arg(250)->Arg(500)->Complexity();

// One move of an application dragged in over a full dock: the frames of the last pass,
// the destination from the pointer, then the pass again with the placeholder at
// that destination (a new structure, since the shown list gains the placeholder).
void BM_OutsideDragMove(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const DockTileSnapshot snapshot = snapshotOf(count);
    const Rect canvas = canvasFor(count);
    TileContainerLayout layout;
    layoutTileContainer(makeTileContainerStructure(visibleTiles(snapshot), metrics()), canvas, TileMagnificationInputs {}, layout);
    TileContainerStructure structure = makeTileContainerStructure(visibleTiles(snapshot), metrics());
    DropSections sections;
    for (const DockLayoutTile& tile : snapshot.tiles) {
        if (snapshot.pinnedIDs.contains(tile.id))
            sections.pinned.push_back(tile.id);
        if (snapshot.trailingIDs.contains(tile.id))
            sections.trailing.push_back(tile.id);
    }
    sections.trashIndex = static_cast<int>(sections.trailing.size()) - 1;
    const std::vector<QString> trailingRun = sections.trailing;
    DockLayoutTile preview;
    preview.id = kDropPreviewTileID;
    double x = 20;
    for (auto _ : state) {
        const DropTrackingFrames frames = dropTrackingFrames(structure, layout, canvas, {});
        const OutsideDragTarget target = outsideDragTarget(OutsideDragKind::app, frames, sections, trailingRun, Point { x, 40 }, false);
        std::optional<DockDropPlaceholder> placeholder;
        if (target.destinationIndex)
            placeholder = DockDropPlaceholder { DockDropSection::pinned, *target.destinationIndex, preview };
        structure = makeTileContainerStructure(visibleTiles(snapshot, placeholder), metrics());
        layoutTileContainer(structure, canvas, TileMagnificationInputs {}, layout);
        benchmark::DoNotOptimize(layout.frames.data());
        x = x > sweepEnd(count) ? 20 : x + 7;
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_OutsideDragMove)->Arg(10)->Arg(60)->Arg(125)->Arg(250)->Arg(500)->Complexity();

// The tiles of `snapshotOf` as the tile store holds them, with its pinned and trailing sections.
struct StoreTiles {
    QList<Tile> tiles;
    QList<Tile> pinned;
    QList<Tile> trailing;
};
StoreTiles storeTilesOf(const DockTileSnapshot& snapshot)
{
    StoreTiles store;
    for (const DockLayoutTile& layoutTile : snapshot.tiles) {
        const QString& id = layoutTile.id;
        std::optional<Tile> tile;
        switch (layoutTile.kind) {
        case DockTileKind::app:
            tile = Tile { id, AppTile { QStringLiteral("com.example.") + id.section(QLatin1Char(':'), 1), id, std::nullopt } };
            break;
        case DockTileKind::widget:
            tile = Tile { id, WidgetTile { QStringLiteral("owner:calendar"), QStringLiteral("Calendar"), WidgetKind::calendar(),
                                  QStringLiteral("owner"), TileSpan::two } };
            break;
        case DockTileKind::folder:
            tile = Tile { id, FolderTile { QUrl::fromLocalFile(QStringLiteral("/tmp/") + id), id } };
            break;
        case DockTileKind::trash:
            tile = Tile { id, TileContent::trash() };
            break;
        default:
            tile = Tile { id, TileContent::divider() };
            break;
        }
        store.tiles.append(*tile);
        if (snapshot.pinnedIDs.contains(id))
            store.pinned.append(*tile);
        if (snapshot.trailingIDs.contains(id))
            store.trailing.append(*tile);
    }
    return store;
}

// One frame of a tile drag over a full dock: the pointer's move becomes the drag's new
// state (targets, destination), the shown list follows it (the gap), and the layout pass
// runs again; the floating tile's frame comes last. The first pinned application is
// dragged back and forth along the pinned section.
void BM_TileDragFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const DockTileSnapshot snapshot = snapshotOf(count);
    const StoreTiles store = storeTilesOf(snapshot);
    const Rect canvas = canvasFor(count);
    TileContainerLayout layout;
    TileContainerStructure structure = makeTileContainerStructure(visibleTiles(snapshot), metrics());
    layoutTileContainer(structure, canvas, TileMagnificationInputs {}, layout);
    const Tile dragged = store.pinned.front();
    TileDragState drag;
    const double start = layout.frames[1].frame.midX();
    const double end = layout.frames[static_cast<size_t>(store.pinned.size())].frame.midX();
    double x = start;
    for (auto _ : state) {
        TileDragWorld world;
        world.tiles = store.tiles;
        world.pinnedTiles = store.pinned;
        world.trailingTiles = store.trailing;
        world.frames = dropTrackingFrames(structure, layout, canvas, {});
        world.pinnedItemForTile = [](const Tile& tile) -> std::optional<PinnedTileItem> {
            if (const AppTile* app = tile.content.app())
                return PinnedTileItem::makeApp(app->bundleIdentifier);
            return std::nullopt;
        };
        world.trailingItemForTile = [](const Tile&) -> std::optional<TrailingTileItem> { return std::nullopt; };
        world.prepare();
        tileDragChanged(drag, dragged, true, TileDragEvent { Size { x - start, 0 }, Point { x, 40 } }, world);
        structure = makeTileContainerStructure(visibleTiles(snapshot, std::nullopt, tileDragArrangement(drag, world)), metrics());
        layoutTileContainer(structure, canvas, TileMagnificationInputs {}, layout);
        benchmark::DoNotOptimize(floatingTileFrame(drag, Size { 24, 40 }, ResolvedDockWindowPosition::bottom));
        x = x > end ? start : x + 7;
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_TileDragFrame)->Arg(10)->Arg(60)->Arg(125)->Arg(250)->Complexity();

// One step of the magnification ramp: the structure is kept, only the pass runs.
void BM_TileContainerMagnificationStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const TileContainerStructure structure = makeTileContainerStructure(visibleTiles(snapshotOf(count)), metrics());
    const Rect canvas = canvasFor(count);
    TileContainerLayout layout;
    double x = sweepStart(count);
    for (auto _ : state) {
        layoutTileContainer(structure, canvas, magnifying(x), layout);
        benchmark::DoNotOptimize(layout.frames.data());
        x = x > sweepEnd(count) ? sweepStart(count) : x + 7;
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_TileContainerMagnificationStep)->Arg(10)->Arg(60)->Arg(125)->Arg(250)->Arg(500)->Complexity();

// The dock window's frame on one screen.
void BM_DockWindowFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DockFrameInputs in;
    Screen screen;
    screen.frame = Rect { 0, 0, 1440, 900 };
    screen.visibleFrame = Rect { 0, 0, 1440, 875 };
    in.screen = screen;
    in.tiles = snapshotOf(count).tiles;
    in.magnification = true;
    in.largeSize = 96;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeDockFrame(in));
    state.SetComplexityN(count);
}
BENCHMARK(BM_DockWindowFrame)->Arg(10)->Arg(60)->Arg(125)->Arg(250)->Arg(500)->Complexity();

// One covering-window check over a window server's list of 100 windows, none of which
// covers the screen (the whole list is read): the goal is 20 µs or less.
void BM_CoveringWindowCheck(benchmark::State& state)
{
    QList<WindowInfo> windows;
    for (int i = 0; i < 100; ++i) {
        WindowInfo info;
        info.ownerPID = 300 + i % 12;
        info.layer = i % 10 == 0 ? 25 : 0;
        info.bounds = WindowBoundsEntry { 40.0 + i, 60.0 + i, 900.0 - i, 640.0 - i };
        windows.append(info);
    }
    const Rect screen { 0, 0, 1440, 900 };
    const Rect visible { 0, 0, 1440, 875 };
    for (auto _ : state)
        benchmark::DoNotOptimize(detectCoveringWindows(windows, 42, screen, visible, 900));
}
BENCHMARK(BM_CoveringWindowCheck);

} // namespace
