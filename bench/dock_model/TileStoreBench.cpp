// The tile list's rebuild, which runs on every trigger without debouncing, on docks of
// growing size. The shape is that of a full dock scaled up: per 12 pinned applications
// one folder, one spacer and one widget item; five running applications for every six
// pinned ones, every second with a minimized window; 10 widget tiles from placements.
// At 48 pinned applications that is the full dock: 60 stored items, 40 running
// applications, 20 minimized windows.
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
std::atomic<long long> allocatedBytes { 0 };
} // namespace

extern "C" {
void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long long>(count * size), std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
}

namespace {

using namespace palvo;

// Stored items, running applications and minimized windows for a dock of
// `pinnedApps` pinned applications.
struct DockShape {
    int pinnedApps;
    int folders() const { return (pinnedApps + 6) / 12; }
    int storedItems() const { return pinnedApps + 3 * folders(); }
    int running() const { return pinnedApps * 5 / 6; }
    int minimized() const { return (running() + 1) / 2; }
};

QString pinnedApp(int i) { return QStringLiteral("com.example.pinned%1").arg(i); }
QString folderMember(int folder, int i) { return QStringLiteral("com.example.member%1.%2").arg(folder).arg(i); }
QString runningApp(int i) { return QStringLiteral("com.example.running%1").arg(i); }

std::shared_ptr<SimDesktop> dockOf(const DockShape& shape)
{
    const int kPinnedApps = shape.pinnedApps;
    const int kFolders = shape.folders();
    const int kRunning = shape.running();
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

void BM_RebuildTiles(benchmark::State& state)
{
    const DockShape shape { static_cast<int>(state.range(0)) };
    auto desktop = dockOf(shape);
    TileStore& store = TileStore::shared();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
    const auto& prefs = PalvoPreferences::shared();
    const auto count = [](const auto& list) { return static_cast<long long>(list.size()); };
    const long long stored = shape.storedItems();
    if (count(prefs.pinnedItems()) != stored || count(store.pinnedTiles()) != stored
        || count(WorkspaceService::shared().runningApps().get()) != shape.running()
        || count(WorkspaceService::shared().minimizedWindows().get()) != shape.minimized())
        state.SkipWithError("the dock did not come up with every item");
    const long long before = allocations.load();
    const long long bytesBefore = allocatedBytes.load();
    for (auto _ : state) {
        store.rebuildTiles();
        benchmark::DoNotOptimize(store.tiles().get().size());
    }
    const auto tiles = static_cast<double>(store.tiles().get().size());
    const auto rebuilds = static_cast<double>(state.iterations());
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["tiles"] = tiles;
    state.counters["allocs/rebuild"] = static_cast<double>(allocations.load() - before) / rebuilds;
    state.counters["allocs/tile"] = static_cast<double>(allocations.load() - before) / rebuilds / tiles;
    state.counters["heapB/tile"] = static_cast<double>(allocatedBytes.load() - bytesBefore) / rebuilds / tiles;
    state.SetComplexityN(static_cast<benchmark::IterationCount>(store.tiles().get().size()));
    bench::resetWorld();
}
// Pinned applications from 8 to 800: 11 to 1,001 stored items; 48 is the full dock.
BENCHMARK(BM_RebuildTiles)->Arg(8)->Arg(48)->Arg(96)->Arg(192)->Arg(384)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
