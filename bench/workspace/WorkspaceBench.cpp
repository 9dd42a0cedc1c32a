// The running-application refresh and the registry's complete reading on a busy
// desktop: 40 applications with 100 windows between them.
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

constexpr int kApplications = 40;
constexpr int kWindows = 100;

std::shared_ptr<SimDesktop> busyDesktop()
{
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
    auto desktop = busyDesktop();
    auto& service = WorkspaceService::shared();
    if (WindowRegistry::shared().windows().get().size() != kWindows)
        state.SkipWithError("the desktop did not come up with every window");
    for (auto _ : state) {
        service.refreshRunningApps();
        benchmark::DoNotOptimize(service.runningApps().get().size());
    }
    state.SetItemsProcessed(state.iterations() * kApplications);
    bench::resetWorld();
}
BENCHMARK(BM_RefreshRunningApps)->Unit(benchmark::kMicrosecond);

void BM_RefreshAllWindows(benchmark::State& state)
{
    auto desktop = busyDesktop();
    auto& registry = WindowRegistry::shared();
    for (auto _ : state) {
        registry.refreshAllWindows();
        benchmark::DoNotOptimize(registry.windows().get().size());
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
    bench::resetWorld();
}
BENCHMARK(BM_RefreshAllWindows)->Unit(benchmark::kMicrosecond);

void BM_FocusNotificationRound(benchmark::State& state)
{
    // One focus change as the user makes it: raise a window, deliver the notifications,
    // let the registry move it to the front and the service refresh.
    auto desktop = busyDesktop();
    WorkspaceService::shared();
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    loop.runUntilIdle();
    const auto order = desktop->windowOrder();
    std::size_t next = 0;
    for (auto _ : state) {
        desktop->raiseWindow(order.at(static_cast<qsizetype>(next++ % static_cast<std::size_t>(order.size()))));
        loop.runUntilIdle();
    }
    bench::resetWorld();
}
BENCHMARK(BM_FocusNotificationRound)->Unit(benchmark::kMicrosecond);

} // namespace
