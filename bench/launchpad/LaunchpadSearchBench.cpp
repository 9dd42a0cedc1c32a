#include "bench/support/BenchWorld.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/RunLoop.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadScan.h"
#include "launchpad/LaunchpadSearch.h"

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

constexpr int applications = 500;

QList<AppTile> fiveHundredApps()
{
    static const char* const words[] = { "Text", "Photo", "Music", "Mail", "Calendar", "Terminal", "Files", "Maps", "Notes", "Studio" };
    QList<AppTile> apps;
    for (int i = 0; i < applications; ++i)
        apps.append(AppTile { QStringLiteral("org.example.App%1").arg(i),
            QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % 10]), QLatin1String(words[(i / 10) % 10])).arg(i), std::nullopt });
    return apps;
}

// Filtering and ordering 500 applications for a typed query (score, keep, sort).
void BM_FilterFiveHundredApplications(benchmark::State& state)
{
    QList<LaunchpadEntry> entries;
    for (const AppTile& app : fiveHundredApps())
        entries.append(app);
    const QString queries[] = { QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("ter"), QStringLiteral("example.app4") };
    size_t i = 0;
    for (auto _ : state) {
        const QList<LaunchpadEntry> visible = launchpad_search::visibleEntries(entries, queries[i++ % 4], LaunchpadSortMode::manual, {});
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_FilterFiveHundredApplications)->Unit(benchmark::kMicrosecond);

// One keystroke in the search field of a launchpad of 500 applications: the view model
// filters, resolves the selection and hands the grid its new list of cards.
void BM_KeystrokeInTheSearchField(benchmark::State& state)
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    LaunchpadScan scan;
    for (const AppTile& app : fiveHundredApps()) {
        scan.appsByBundleID.insert(app.bundleIdentifier, app);
        scan.topLevelApps.append(app);
    }
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    loop.runUntilIdle(); // its own first scan (of no folders) first
    overlay.applyScan(scan);
    loop.runUntilIdle();
    LaunchpadOverlayViewModel model;
    model.setViewSize(1728, 1117);
    if (model.visibleEntries().size() != applications)
        state.SkipWithError("unexpected entries");
    const QString texts[] = { QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("ter"), QString() };
    size_t i = 0;
    for (auto _ : state) {
        model.setSearchText(texts[i++ % 4]);
        benchmark::DoNotOptimize(model.displayedEntries());
    }
    bench::resetWorld();
}
BENCHMARK(BM_KeystrokeInTheSearchField)->Unit(benchmark::kMicrosecond);

} // namespace
