#include "foundation/ManualRunLoop.h"
#include "foundation/Observation.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <utility>

using namespace palvo;

namespace {

struct Settings {
    ObservationRegistrar registrar;
    Tracked<double> tileSize { registrar, 48 };
    Tracked<double> spacing { registrar, 4 };
};

ManualRunLoop& freshLoop()
{
    auto loop = std::make_shared<ManualRunLoop>();
    RunLoop::install(loop);
    return *loop;
}

// A tracked read outside any tracking scope (what most code does).
void BM_TrackedReadUntracked(benchmark::State& state)
{
    Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.tileSize.get());
}
BENCHMARK(BM_TrackedReadUntracked);

// A read inside a tracking scope plus the registration it arms.
void BM_TrackingScopeWithTwoReads(benchmark::State& state)
{
    Settings settings;
    for (auto _ : state) {
        withObservationTracking([&] {
            benchmark::DoNotOptimize(settings.tileSize.get() + settings.spacing.get());
        }, [] {});
        settings.tileSize.set(settings.tileSize.peek() + 1); // fires and spends it
    }
}
BENCHMARK(BM_TrackingScopeWithTwoReads);

// A write with `observers` bridge loops armed on the property, including their re-runs.
void BM_TrackedWriteWithArmedBridges(benchmark::State& state)
{
    auto& loop = freshLoop();
    Settings settings;
    std::vector<Cancellable> loops;
    for (int i = 0; i < state.range(0); ++i)
        loops.push_back(ObservationBridge::observe([&] { benchmark::DoNotOptimize(settings.tileSize.get()); }));
    double value = 48;
    for (auto _ : state) {
        settings.tileSize.set(value += 1);
        loop.runUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackedWriteWithArmedBridges)->Arg(1)->Arg(16);

// A burst of 200 defaults writes within one main-loop turn: one storage write.
void BM_DefaultsWriteBurst(benchmark::State& state)
{
    auto& loop = freshLoop();
    auto storage = std::make_shared<MemoryDefaultsStorage>();
    UserDefaults defaults(QStringLiteral("verinalt.Palvo"), storage);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            defaults.set(QStringLiteral("palvo.tileSpacing"), static_cast<double>(i));
        loop.runUntilIdle();
    }
    state.counters["writes/burst"] = benchmark::Counter(storage->saveCount(QStringLiteral("verinalt.Palvo")) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DefaultsWriteBurst);

// A service's `shared()` among forty others, as a layout pass asks for a dozen of them.
template <int N>
class BenchService {
    PALVO_SHARED_INSTANCE(BenchService)
public:
    int value = N;

private:
    BenchService() = default;
};

template <int... N>
void createServices(std::integer_sequence<int, N...>)
{
    (BenchService<N>::shared(), ...);
}

void BM_SharedInstanceLookup(benchmark::State& state)
{
    createServices(std::make_integer_sequence<int, 40>());
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchService<17>::shared().value);
    SharedInstances::resetForTesting();
}
BENCHMARK(BM_SharedInstanceLookup);

} // namespace
