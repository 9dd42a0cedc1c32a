#include "widget_data/BatteriesService.h"
#include "widget_data/SystemStatusService.h"

#include <benchmark/benchmark.h>

using namespace palvo;

// One sample of this machine's processor, memory and network counters; the widget
// takes one every 2 s on the main thread, so it must stay well under 1 ms.
static void BM_SystemStatusSample(benchmark::State& state)
{
    auto& service = SystemStatusService::shared();
    for (auto _ : state) {
        service.refresh();
        benchmark::DoNotOptimize(service.snapshot().get());
    }
    const auto snapshot = service.snapshot().get();
    state.counters["memoryPercent"] = snapshot ? snapshot->memoryUsagePercent : -1;
}
BENCHMARK(BM_SystemStatusSample)->Unit(benchmark::kMicrosecond);

// One read of this machine's batteries (none is a valid answer).
static void BM_BatteriesRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(batteries::readDevices(QStringLiteral("/")));
    state.counters["devices"] = static_cast<double>(batteries::readDevices(QStringLiteral("/")).size());
}
BENCHMARK(BM_BatteriesRead)->Unit(benchmark::kMicrosecond);
