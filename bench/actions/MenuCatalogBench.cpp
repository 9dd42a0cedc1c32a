/*
 * Times two uses of the shared menu catalog: a full reload, and building the context menu entries
 * of one tile. Each benchmark sets up a simulated desktop with in-memory settings, takes the
 * catalog only after that, and resets the world once its timed loop ends.
 */
#include "actions/MenuCatalogService.h"
#include "bench/support/BenchWorld.h"
#include "foundation/ManualRunLoop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "workspace/WorkspaceService.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace palvo;

namespace {

void startWorld()
{
    bench::resetWorld();
    // The run loop, settings storage and desktop go in before WorkspaceService is requested, so a
    // service created by that request finds them in place.
    RunLoop::install(std::make_shared<ManualRunLoop>());
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder().app("com.apple.finder", "Finder").app("com.apple.Safari", "Safari").install();
    WorkspaceService::shared();
}

// Reading and testing both bundled catalog documents, as creation and every reload do.
void BM_LoadBothCatalogs(benchmark::State& state)
{
    startWorld();
    MenuCatalogService& catalog = MenuCatalogService::shared();
    for (auto _ : state) {
        catalog.reload();
        benchmark::DoNotOptimize(catalog.actionsByID().size());
    }
    bench::resetWorld();
}
BENCHMARK(BM_LoadBothCatalogs)->Unit(benchmark::kMicrosecond);

// What opening a tile's context menu asks of the catalog: its context and its entries.
void BM_BuildTileMenuEntries(benchmark::State& state)
{
    startWorld();
    MenuCatalogService& catalog = MenuCatalogService::shared();
    const Tile tiles[] = {
        Tile { QStringLiteral("pinned:app:com.apple.Safari"), TileContent(AppTile { QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), std::nullopt }) },
        Tile { QStringLiteral("trash"), TileContent::trash() },
    };
    // Argument 0 picks the Safari tile and 1 the Trash; a further Arg needs another entry in the
    // array, or this reads past its end.
    const Tile& tile = tiles[state.range(0)];
    for (auto _ : state) {
        auto entries = catalog.contextActions(tile, 0);
        benchmark::DoNotOptimize(entries);
    }
    bench::resetWorld();
}
BENCHMARK(BM_BuildTileMenuEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
