// The tile list's rebuild, which runs on every trigger without debouncing, on a full
// dock: 60 pinned items, 40 running applications, 20 minimized windows and 10 widgets.
#include "bench/support/BenchWorld.h"
#include "dock_model/TileStore.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WorkspaceService.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>

// Counts every heap allocation of the process (Qt's containers and strings allocate with
// malloc, C++ objects through it), to show how many one rebuild makes. glibc lets a
// program provide these and forward to its own implementation.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
std::atomic<long long> allocations { 0 };
} // namespace

extern "C" {
void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
}

namespace {

using namespace palvo;

constexpr int kPinnedApps = 48;
constexpr int kFolders = 4;
constexpr int kSpacers = 4;
constexpr int kWidgetItems = 4; // with 4 placements and 2 displays: 10 widgets
constexpr int kRunning = 40;
constexpr int kMinimized = 20;

QString pinnedApp(int i) { return QStringLiteral("com.example.pinned%1").arg(i); }
QString folderMember(int folder, int i) { return QStringLiteral("com.example.member%1.%2").arg(folder).arg(i); }
QString runningApp(int i) { return QStringLiteral("com.example.running%1").arg(i); }

std::shared_ptr<SimDesktop> fullDock()
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder builder;
    for (int i = 0; i < kPinnedApps; ++i)
        builder.installedApp(pinnedApp(i), QStringLiteral("Pinned %1").arg(i));
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < 3; ++i)
            builder.installedApp(folderMember(f, i), QStringLiteral("Member %1.%2").arg(f).arg(i));
    // Running applications that are not pinned; every second one has a minimized window.
    for (int i = 0; i < kRunning; ++i) {
        builder.app(runningApp(i), QStringLiteral("Running %1").arg(i));
        if (i % 2 == 0)
            builder.window(SimWindowSetup::titled(QStringLiteral("Minimized %1").arg(i)).setMinimized());
        else
            builder.window(QStringLiteral("Open %1").arg(i));
    }
    auto desktop = builder.install();

    std::vector<PinnedTileItem> pinned;
    for (int i = 0; i < kPinnedApps; ++i) {
        pinned.push_back(PinnedTileItem::makeApp(pinnedApp(i)));
        if (i % 12 == 5) {
            const int f = i / 12;
            PinnedTileItem folder;
            folder.id = QStringLiteral("custom:folder%1").arg(f);
            folder.kind = PinnedTileItemKind::appFolder;
            folder.folderBundleIdentifiers = { folderMember(f, 0), folderMember(f, 1), folderMember(f, 2) };
            pinned.push_back(folder);
            pinned.push_back(PinnedTileItem::makeCustom(PinnedTileItemKind::spacer));
            pinned.push_back(PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("verinalt.Palvo.weather"), TileSpan::two));
        }
    }
    auto& prefs = PalvoPreferences::shared();
    prefs.pinnedItems.set(std::move(pinned));
    prefs.widgetPlacements.set({ { WidgetKind::calendar(), pinnedApp(1), TileSpan::two }, { WidgetKind::reminders(), pinnedApp(7), TileSpan::one },
        { WidgetKind::batteries(), runningApp(3), TileSpan::two }, { WidgetKind::systemStatus(), runningApp(9), TileSpan::one } });
    prefs.appWidgetDisplays.set({ { pinnedApp(2), WidgetKind::calendar(), TileSpan::two }, { runningApp(4), WidgetKind::weather(), TileSpan::one } });
    return desktop;
}

void BM_RebuildTilesFullDock(benchmark::State& state)
{
    auto desktop = fullDock();
    TileStore& store = TileStore::shared();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
    const auto& prefs = PalvoPreferences::shared();
    if (prefs.pinnedItems().size() != 60 || store.pinnedTiles().size() != 60 || WorkspaceService::shared().runningApps().get().size() != kRunning
        || WorkspaceService::shared().minimizedWindows().get().size() != kMinimized)
        state.SkipWithError("the full dock did not come up");
    const long long before = allocations.load();
    for (auto _ : state) {
        store.rebuildTiles();
        benchmark::DoNotOptimize(store.tiles().get().size());
    }
    state.counters["tiles"] = static_cast<double>(store.tiles().get().size());
    state.counters["allocs/rebuild"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    bench::resetWorld();
}
BENCHMARK(BM_RebuildTilesFullDock)->Unit(benchmark::kMicrosecond);

} // namespace
