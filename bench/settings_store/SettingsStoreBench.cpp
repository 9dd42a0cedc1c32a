#include "foundation/ManualRunLoop.h"
#include "foundation/Observation.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/ThemeManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// A fresh world: manual run loop, in-memory defaults, files in a temporary folder.
struct World {
    QTemporaryDir folder;
    std::shared_ptr<MemoryDefaultsStorage> storage = std::make_shared<MemoryDefaultsStorage>();

    World()
    {
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        RunLoop::install(std::make_shared<ManualRunLoop>());
        paths::setRootForTesting(folder.path());
        UserDefaults::setStorage(storage);
    }
    ~World()
    {
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        paths::setRootForTesting({});
    }
};

std::vector<PinnedTileItem> pinnedDock(int count)
{
    std::vector<PinnedTileItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(PinnedTileItem::makeApp(QStringLiteral("com.example.app%1").arg(i)));
    return items;
}

// A changed real setting with a view observing it: the notification, the write into the
// defaults and the override mark.
void BM_SettingWrite(benchmark::State& state)
{
    World world;
    auto& prefs = PalvoPreferences::shared();
    double value = 0;
    for (auto _ : state) {
        withObservationTracking([&] { prefs.tileSpacing(); }, [] {});
        prefs.tileSpacing.set(value);
        value = value == 0 ? 1 : 0;
    }
}
BENCHMARK(BM_SettingWrite);

// A change of the pinned items of a dock of `range` applications: the JSON write, the
// legacy list and the write-back into the active profile, which saves every profile.
void BM_PinnedItemsWrite(benchmark::State& state)
{
    World world;
    auto& prefs = PalvoPreferences::shared();
    const auto a = pinnedDock(int(state.range(0)));
    auto b = a;
    std::swap(b.front(), b.back());
    bool flip = false;
    for (auto _ : state) {
        prefs.pinnedItems.set(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_PinnedItemsWrite)->Arg(10)->Arg(40);

// The load of the whole store from a domain where every kind of setting is stored.
void BM_StoreLoad(benchmark::State& state)
{
    World world;
    {
        auto& prefs = PalvoPreferences::shared();
        prefs.pinnedItems.set(pinnedDock(30));
        prefs.hiddenAppBundleIdentifiers.set({ QStringLiteral("b"), QStringLiteral("a") });
        prefs.dividerColor.set(DockColor { 1, 0, 0 });
        prefs.windowTintColor.set(DockColor { 0, 0, 1 });
        prefs.tileSpacing.set(3);
        prefs.windowClipShape.set(DockClipShape::circle);
        prefs.launchpadShortcut.set(KeyboardShortcut { 1, KeyboardShortcut::commandFlag });
        prefs.appIconOverrides.set({ { QStringLiteral("com.a"), QStringLiteral("/a.png"), 0.1 } });
        UserDefaults::standard().synchronize();
    }
    for (auto _ : state) {
        state.PauseTiming();
        SharedInstances::resetForTesting();
        state.ResumeTiming();
        benchmark::DoNotOptimize(&PalvoPreferences::shared());
    }
}
BENCHMARK(BM_StoreLoad);

// One theme-aware read with an active theme, as a view does for each of some sixty values.
void BM_EffectiveValueRead(benchmark::State& state)
{
    World world;
    const QString folder = QDir(ThemeManager::userThemesDirectory()).filePath(QStringLiteral("bench"));
    QDir().mkpath(folder);
    QFile manifest(QDir(folder).filePath(QStringLiteral("theme.json")));
    if (manifest.open(QIODevice::WriteOnly))
        manifest.write(R"({"schemaVersion":1,"id":"bench","name":"B","appearance":{"window":{"cornerRadius":30,"cornerRadii":{"topLeading":4}}}})");
    manifest.close();
    ThemeManager::shared().reloadThemes();
    ThemeManager::shared().activateTheme(QStringLiteral("bench"));
    auto& prefs = PalvoPreferences::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.effectiveWindowCornerRadiusTopTrailing());
}
BENCHMARK(BM_EffectiveValueRead);

} // namespace
