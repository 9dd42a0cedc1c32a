#include "dock_window/CoveringWindows.h"
#include "dock_window/DockWindowFrame.h"
#include "dock_window/DropTracking.h"
#include "dock_window/TileContainerLayout.h"

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

constexpr int fullDock = 60;

// A full dock: pinned applications, a span-two widget, the running section, the
// trailing section with folders and the Trash.
DockTileSnapshot fullSnapshot()
{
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
    for (int i = 0; i < 40; ++i)
        snapshot.pinnedIDs.insert(add(QStringLiteral("pinned:app%1").arg(i), DockTileKind::app));
    snapshot.pinnedIDs.insert(add(QStringLiteral("pinned:widget"), DockTileKind::widget, TileSpan::two));
    add(kRunningDividerID, DockTileKind::divider);
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("running:app%1").arg(i), DockTileKind::app);
    add(kTrailingDividerID, DockTileKind::divider);
    for (int i = 0; i < 3; ++i)
        snapshot.trailingIDs.insert(add(QStringLiteral("trailing:folder%1").arg(i), DockTileKind::folder));
    snapshot.trailingIDs.insert(add(QStringLiteral("trailing:trash"), DockTileKind::trash));
    return snapshot;
}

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
// magnified layout of 60 tiles.
void BM_TileContainerFullLayoutPass(benchmark::State& state)
{
    const DockTileSnapshot snapshot = fullSnapshot();
    benchmark::DoNotOptimize(snapshot.tiles.size() == fullDock);
    const Rect canvas { 0, 0, 1440, 100 };
    TileContainerLayout layout;
    double x = 300;
    for (auto _ : state) {
        const TileContainerStructure structure = makeTileContainerStructure(visibleTiles(snapshot), metrics());
        layoutTileContainer(structure, canvas, magnifying(x), layout);
        benchmark::DoNotOptimize(layout.frames.data());
        x = x > 1200 ? 300 : x + 7;
    }
}
BENCHMARK(BM_TileContainerFullLayoutPass);

// One move of an application dragged in over a full dock: the frames of the last pass,
// the destination from the pointer, then the pass again with the placeholder at
// that destination (a new structure, since the shown list gains the placeholder).
void BM_OutsideDragMove(benchmark::State& state)
{
    const DockTileSnapshot snapshot = fullSnapshot();
    const Rect canvas { 0, 0, 1440, 100 };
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
        x = x > 1000 ? 20 : x + 7;
    }
}
BENCHMARK(BM_OutsideDragMove);

// One step of the magnification ramp: the structure is kept, only the pass runs.
void BM_TileContainerMagnificationStep(benchmark::State& state)
{
    const TileContainerStructure structure = makeTileContainerStructure(visibleTiles(fullSnapshot()), metrics());
    const Rect canvas { 0, 0, 1440, 100 };
    TileContainerLayout layout;
    double x = 300;
    for (auto _ : state) {
        layoutTileContainer(structure, canvas, magnifying(x), layout);
        benchmark::DoNotOptimize(layout.frames.data());
        x = x > 1200 ? 300 : x + 7;
    }
}
BENCHMARK(BM_TileContainerMagnificationStep);

// The dock window's frame for 60 tiles on one screen.
void BM_DockWindowFrame(benchmark::State& state)
{
    DockFrameInputs in;
    Screen screen;
    screen.frame = Rect { 0, 0, 1440, 900 };
    screen.visibleFrame = Rect { 0, 0, 1440, 875 };
    in.screen = screen;
    in.tiles = fullSnapshot().tiles;
    in.magnification = true;
    in.largeSize = 96;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeDockFrame(in));
}
BENCHMARK(BM_DockWindowFrame);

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
