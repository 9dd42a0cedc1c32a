/*
 * Times the dock editor's widget gallery in two ways: sorting its items into sections for a search
 * query, and making the item list itself. Both start from the same world of registered plug-ins,
 * set up outside the timed loop.
 */
#include "bench/support/BenchWorld.h"
#include "dock_editor/DockEditorGallery.h"
#include "foundation/ManualRunLoop.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace palvo;

namespace {

// The gallery with 40 plug-in widgets besides the built-in ones.
void startWorld()
{
    bench::resetWorld();
    RunLoop::install(std::make_shared<ManualRunLoop>());
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    std::vector<ExternalWidgetRegistration> plugins;
    for (int i = 0; i < 40; ++i) {
        ExternalWidgetRegistration plugin;
        plugin.metadata.identifier = QStringLiteral("org.example.widget%1").arg(i);
        plugin.metadata.displayName = QStringLiteral("Widget %1").arg(i);
        plugin.metadata.supportedSpans = { TileSpan::one, TileSpan::two, TileSpan::three };
        plugins.push_back(plugin);
    }
    ExternalWidgetRegistry::shared().setRegistrations(plugins);
    // Asked for once after the plug-ins are registered, so first-time work on the list is not
    // charged to the timed queries.
    DockEditorGalleryItem::allItems();
}

// The panel's sections are made again on every keystroke in the search field.
void BM_GallerySectionsForAQuery(benchmark::State& state)
{
    startWorld();
    // Argument 0 is the empty search. The text between the spaces occurs in eleven plug-in names:
    // Widget 3 and Widget 30 to 39.
    const QString query = state.range(0) == 0 ? QString() : QStringLiteral(" Widget 3 ");
    for (auto _ : state)
        benchmark::DoNotOptimize(dockEditorGallerySections(query));
}
BENCHMARK(BM_GallerySectionsForAQuery)->Arg(0)->Arg(1);

void BM_MakeGallery(benchmark::State& state)
{
    startWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(DockEditorGalleryItem::makeAllItems());
}
BENCHMARK(BM_MakeGallery);

} // namespace
