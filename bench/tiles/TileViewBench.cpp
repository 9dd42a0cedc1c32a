/*
 * Times a sweep of tile sizes over 60 tiles at two levels: the free layout functions on plain
 * input structs, then view models living on a simulated desktop. Both build their tiles before the
 * timed loop and change only sizes inside it. The second replaces process-wide state, so it sets
 * up storage, desktop and service in that order and resets the shared instances and the platform
 * at the end.
 */
#include "foundation/ManualRunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tiles/TileDecorations.h"
#include "tiles/TileViewMetrics.h"
#include "tiles/TileViewModel.h"
#include "workspace/WorkspaceService.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace palvo;

namespace {

constexpr int fullDock = 60;

// The simulated applications and the tiles both take their identifiers from here, so tile 7
// matches application 7.
QString bundle(int i) { return QStringLiteral("com.example.app%1").arg(i); }

// What one magnification step asks of every tile view: its sizes, its face's place, its
// indicator and its badge for a new rendered size.
void BM_TileViewMetricsOverAFullDock(benchmark::State& state)
{
    std::vector<TileViewInputs> tiles(fullDock);
    for (int i = 0; i < fullDock; ++i)
        tiles[i].tile = Tile { QStringLiteral("pinned:%1").arg(i), AppTile { bundle(i), QStringLiteral("App"), std::nullopt } };
    const auto badge = [](const QString&) -> std::optional<QString> { return QStringLiteral("3"); };
    double step = 0;
    for (auto _ : state) {
        // Runs 1 to 41, then 0, so sizes cover 48 to 89 and no two successive steps ask for the
        // same one.
        step = step > 40 ? 0 : step + 1;
        for (TileViewInputs& tile : tiles) {
            const double size = 48 + step;
            tile.renderedTileSize = size;
            tile.frameSize = { size, size + 16 };
            const TileViewMetrics metrics = tileViewMetrics(tile);
            const RunningIndicatorLayout indicator = runningIndicatorLayout(tile.settings, metrics.tileSize, tile.frameSize);
            benchmark::DoNotOptimize(metrics);
            benchmark::DoNotOptimize(indicator);
            benchmark::DoNotOptimize(tileBadgeText(tile.tile.content, true, badge));
        }
    }
}
BENCHMARK(BM_TileViewMetricsOverAFullDock);

// The same step through the tile view models, as the dock's QML drives them: every tile
// gets a new rendered size and frame, recomputes and tells its views.
void BM_TileViewModelsOverAFullDock(benchmark::State& state)
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder builder;
    for (int i = 0; i < fullDock; ++i)
        i % 3 == 0 ? builder.app(bundle(i), QStringLiteral("App %1").arg(i)) : builder.installedApp(bundle(i), QStringLiteral("App %1").arg(i));
    auto desktop = builder.install();
    WorkspaceService::shared();
    // Drains work queued by the setup before timing starts. The cast is unchecked: the main loop
    // must be a ManualRunLoop by now.
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
    {
        // The inner scope destroys the view models before the shared instances and the platform
        // are reset below.
        std::vector<std::unique_ptr<TileViewModel>> views;
        for (int i = 0; i < fullDock; ++i) {
            auto view = std::make_unique<TileViewModel>();
            view->setTile(Tile { QStringLiteral("pinned:%1").arg(i), AppTile { bundle(i), QStringLiteral("App %1").arg(i), std::nullopt } });
            view->setFrameSize({ 48, 64 });
            views.push_back(std::move(view));
        }
        double step = 0;
        for (auto _ : state) {
            step = step > 40 ? 0 : step + 1;
            for (auto& view : views) {
                // Size and frame arrive through separate setters, so one step makes 120 calls.
                view->setRenderedTileSize(48 + step);
                view->setFrameSize({ 48 + step, 64 + step });
            }
        }
    }
    SharedInstances::resetForTesting();
    Platform::resetForTesting();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
}
BENCHMARK(BM_TileViewModelsOverAFullDock);

} // namespace
