/*
 * Measures how the cost of a launchpad search grows with the number of applications, first for the
 * filter function alone and then through the view model behind the search field. Both benchmarks
 * draw on the same generated applications and cycle through four texts, so a reported time
 * averages over different queries. The second first hands a scan to the shared overlay service and
 * lets the manual run loop deliver it, then creates the model, and finally resets the shared
 * state.
 */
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

// The two words repeat after 100 applications, but the number keeps each name distinct:
// application 123 is "Mail Music 123".
QList<AppTile> appsOf(int applications)
{
    static const char* const words[] = { "Text", "Photo", "Music", "Mail", "Calendar", "Terminal", "Files", "Maps", "Notes", "Studio" };
    QList<AppTile> apps;
    for (int i = 0; i < applications; ++i)
        apps.append(AppTile { QStringLiteral("org.example.App%1").arg(i),
            QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % 10]), QLatin1String(words[(i / 10) % 10])).arg(i), std::nullopt });
    return apps;
}

// Filtering and ordering applications for a typed query (score, keep, sort).
void BM_FilterApplications(benchmark::State& state)
{
    const int applications = static_cast<int>(state.range(0));
    QList<LaunchpadEntry> entries;
    for (const AppTile& app : appsOf(applications))
        entries.append(app);
    // The last query occurs in none of the names; apart from case, it matches identifiers such as
    // org.example.App4 and org.example.App40.
    const QString queries[] = { QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("ter"), QStringLiteral("example.app4") };
    size_t i = 0;
    for (auto _ : state) {
        const QList<LaunchpadEntry> visible = launchpad_search::visibleEntries(entries, queries[i++ % 4], LaunchpadSortMode::manual, {});
        benchmark::DoNotOptimize(visible);
    }
    state.SetComplexityN(applications);
}
// 100 to 4,000 applications; 500 is the usual launchpad.
BENCHMARK(BM_FilterApplications)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

// One keystroke in the search field of a launchpad: the view model filters, resolves
// the selection and hands the grid its new list of cards.
void BM_KeystrokeInTheSearchField(benchmark::State& state)
{
    const int applications = static_cast<int>(state.range(0));
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    LaunchpadScan scan;
    for (const AppTile& app : appsOf(applications)) {
        scan.appsByBundleID.insert(app.bundleIdentifier, app);
        scan.topLevelApps.append(app);
    }
    // The cast is unchecked, so a ManualRunLoop must already be installed as the main loop.
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    loop.runUntilIdle(); // its own first scan (of no folders) first
    overlay.applyScan(scan);
    loop.runUntilIdle();
    LaunchpadOverlayViewModel model;
    model.setViewSize(1728, 1117);
    // Checked before timing, because a model that missed the scan would make each keystroke look
    // cheaper than it is.
    if (model.visibleEntries().size() != applications)
        state.SkipWithError("unexpected entries");
    // The empty text clears the field and brings back the full list. Neighbouring texts differ,
    // also when the cycle wraps, so each iteration is a real change.
    const QString texts[] = { QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("ter"), QString() };
    size_t i = 0;
    for (auto _ : state) {
        model.setSearchText(texts[i++ % 4]);
        benchmark::DoNotOptimize(model.displayedEntries());
    }
    state.SetComplexityN(applications);
    bench::resetWorld();
}
BENCHMARK(BM_KeystrokeInTheSearchField)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
