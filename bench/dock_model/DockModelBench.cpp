#include "dock_model/DockMagnificationService.h"
#include "dock_model/MagnificationGeometry.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/Observation.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace palvo;

namespace {

constexpr int fullDock = 60;

// Tile centres of a full bottom dock of 48 pt tiles with 4 pt gaps.
std::array<double, fullDock> tileCentres()
{
    std::array<double, fullDock> centres {};
    for (int i = 0; i < fullDock; ++i)
        centres[i] = 24 + i * 52.0;
    return centres;
}

// One layout pass over a full dock: one geometry, one size per tile. The pointer moves
// a little every pass, as it does while the user sweeps along the dock.
void BM_MagnifiedTileSizeFullDockPass(benchmark::State& state)
{
    const auto centres = tileCentres();
    double pointer = 600;
    for (auto _ : state) {
        pointer = pointer > 2400 ? 600 : pointer + 7.3;
        const auto geometry = MagnificationGeometry::forLayoutPass(48, 1, 96, 1, pointer);
        double total = 0;
        for (double centre : centres)
            total += magnifiedTileSize(geometry, geometry.baseSize, centre);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * fullDock);
}
BENCHMARK(BM_MagnifiedTileSizeFullDockPass);

// A main loop whose clock the benchmark sets and whose timers never fire, so
// advanceRamp can be called directly at chosen times.
class SteppedClockLoop final : public RunLoop {
public:
    double clock = 0;
    void post(Job) override {}
    Cancellable schedule(double, Job) override { return Cancellable([] {}); }
    Cancellable scheduleRepeating(double, Job) override { return Cancellable([] {}); }
    double now() const override { return clock; }
    QDateTime wallClock() const override { return {}; }
    bool isMainThread() const override { return true; }
    void runInBackground(const QString&, Job) override {}
};

// One ramp step, 1/60 s after the previous one; the ramp turns round every time it
// completes, so every step stores a new strength.
template <bool withReader>
void rampSteps(benchmark::State& state)
{
    auto loop = std::make_shared<SteppedClockLoop>();
    RunLoop::install(loop);
    SharedInstances::resetForTesting();
    auto& service = DockMagnificationService::shared();
    double target = 1;
    service.rampStrength(target);
    double rampStartedAt = 0;
    for (auto _ : state) {
        loop->clock += DockMagnificationService::rampInterval;
        if (loop->clock - rampStartedAt > DockMagnificationService::rampDuration + 1e-9) {
            target = 1 - target;
            service.rampStrength(target);
            rampStartedAt = loop->clock;
        }
        if constexpr (withReader)
            withObservationTracking([&] { benchmark::DoNotOptimize(service.strength()); }, [] {});
        service.advanceRamp();
    }
    SharedInstances::resetForTesting();
    RunLoop::install(std::make_shared<ManualRunLoop>());
}

void BM_RampStep(benchmark::State& state) { rampSteps<false>(state); }
BENCHMARK(BM_RampStep);

// The same with a tracked reader armed before each step, as the tile container has one
// (arming included in the time).
void BM_RampStepWithTrackedReader(benchmark::State& state) { rampSteps<true>(state); }
BENCHMARK(BM_RampStepWithTrackedReader);

// A whole 0.15 s ramp on the manual loop's 60 Hz timer (about ten steps), timer included.
void BM_WholeRampOnTheTimer(benchmark::State& state)
{
    auto loop = std::make_shared<ManualRunLoop>();
    RunLoop::install(loop);
    SharedInstances::resetForTesting();
    auto& service = DockMagnificationService::shared();
    double target = 1;
    for (auto _ : state) {
        service.rampStrength(target);
        while (loop->runNextTimer()) {
        }
        target = 1 - target;
    }
    SharedInstances::resetForTesting();
}
BENCHMARK(BM_WholeRampOnTheTimer);

} // namespace
