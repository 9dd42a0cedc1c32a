// The running-application refresh and the registry's complete reading on desktops of
// growing size: two or three windows per application (100 windows are 40 applications,
// the busy desktop), every seventh window minimized.
#include "bench/support/BenchWorld.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <benchmark/benchmark.h>

namespace {

using namespace palvo;

int applicationsFor(int windows) { return (windows * 2 + 4) / 5; }

std::shared_ptr<SimDesktop> desktopWith(int kWindows)
{
    const int kApplications = applicationsFor(kWindows);
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder builder;
    int window = 0;
    for (int app = 0; app < kApplications; ++app) {
        builder.app(QStringLiteral("com.example.app%1").arg(app), QStringLiteral("App %1").arg(app));
        // 100 windows over 40 applications: two or three each, every seventh minimized.
        const int count = (app % 2 == 0) ? 3 : 2;
        for (int i = 0; i < count && window < kWindows; ++i, ++window) {
            auto setup = SimWindowSetup::titled(QStringLiteral("Window %1").arg(window), Rect(20.0 * i, 25 + 10.0 * i, 800, 600));
            if (window % 7 == 0)
                setup.setMinimized();
            builder.window(setup);
        }
    }
    return builder.install();
}

void BM_RefreshRunningApps(benchmark::State& state)
{
    const int kWindows = static_cast<int>(state.range(0));
    const int kApplications = applicationsFor(kWindows);
    auto desktop = desktopWith(kWindows);
    auto& service = WorkspaceService::shared();
    if (WindowRegistry::shared().windows().get().size() != kWindows)
        state.SkipWithError("the desktop did not come up with every window");
    for (auto _ : state) {
        service.refreshRunningApps();
        benchmark::DoNotOptimize(service.runningApps().get().size());
    }
    state.SetItemsProcessed(state.iterations() * kApplications);
    state.SetComplexityN(kWindows);
    bench::resetWorld();
}
// 10 to 2,000 windows; 100 is the busy desktop.
BENCHMARK(BM_RefreshRunningApps)->Arg(10)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_RefreshAllWindows(benchmark::State& state)
{
    const int kWindows = static_cast<int>(state.range(0));
    auto desktop = desktopWith(kWindows);
    auto& registry = WindowRegistry::shared();
    if (registry.windows().get().size() != kWindows)
        state.SkipWithError("the desktop did not come up with every window");
    for (auto _ : state) {
        registry.refreshAllWindows();
        benchmark::DoNotOptimize(registry.windows().get().size());
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
    state.SetComplexityN(kWindows);
    bench::resetWorld();
}
BENCHMARK(BM_RefreshAllWindows)->Arg(10)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_FocusNotificationRound(benchmark::State& state)
{
    // One focus change as the user makes it: raise a window, deliver the notifications,
    // let the registry move it to the front and the service refresh.
    const int kWindows = static_cast<int>(state.range(0));
    auto desktop = desktopWith(kWindows);
    WorkspaceService::shared();
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    loop.runUntilIdle();
    const auto order = desktop->windowOrder();
    std::size_t next = 0;
    for (auto _ : state) {
        desktop->raiseWindow(order.at(static_cast<qsizetype>(next++ % static_cast<std::size_t>(order.size()))));
        loop.runUntilIdle();
    }
    state.SetComplexityN(kWindows);
    bench::resetWorld();
}
BENCHMARK(BM_FocusNotificationRound)->Arg(10)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
