#include "foundation/ManualRunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileViewMetrics.h"
#include "tiles/menus/FileMenus.h"
#include "folders/FolderAccessService.h"
#include "tiles/FolderPopoverViewModel.h"
#include "tiles/menus/TileContextMenus.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

using namespace palvo;

namespace {

// A desktop where the menus have something to list: a running application with
// `windows` windows, every fifth minimized.
std::shared_ptr<SimDesktop> menuDesktop(int windows = 10)
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder builder;
    builder.app(QStringLiteral("com.example.editor"), QStringLiteral("Editor")).frontmost();
    for (int i = 0; i < windows; ++i) {
        auto window = SimWindowSetup::titled(QStringLiteral("Document %1").arg(i));
        if (i % 5 == 0)
            window.setMinimized();
        builder.window(window);
    }
    auto desktop = builder.install();
    WorkspaceService::shared();
    WindowRegistry::shared();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
    return desktop;
}

void endWorld()
{
    SharedInstances::resetForTesting();
    Platform::resetForTesting();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
}

// The menu tree a secondary click builds, for each kind of tile; the goal is 100 µs.
void BM_TileMenuTree(benchmark::State& state)
{
    auto desktop = menuDesktop();
    const QList<Tile> tiles {
        Tile { QStringLiteral("pinned:editor"), AppTile { QStringLiteral("com.example.editor"), QStringLiteral("Editor"), std::nullopt } },
        Tile { QStringLiteral("trailing:dl"), FolderTile { QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads")), QStringLiteral("Downloads") } },
        Tile { QStringLiteral("pinned:work"), AppFolderTile { QStringLiteral("work"), QStringLiteral("Work"),
                                                  { AppTile { QStringLiteral("com.example.editor"), QStringLiteral("Editor"), std::nullopt },
                                                      AppTile { QStringLiteral("com.example.mail"), QStringLiteral("Mail"), std::nullopt } } } },
        Tile { QStringLiteral("trailing:trash"), TileContent::trash() },
        Tile { QStringLiteral("pinned:lp"), LaunchpadTile {} },
        Tile { QStringLiteral("pinned:w"), WidgetTile { QStringLiteral("w"), QStringLiteral("Calendar"), WidgetKind::calendar(),
                                               QStringLiteral("verinalt.Palvo"), TileSpan::two } },
        Tile { QStringLiteral("divider:running"), TileContent::divider() },
    };
    const Tile& tile = tiles[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(TileMenus::contextActions(tile, 0));
    state.SetLabel(tileContentKindName(tile.content).toStdString());
    endWorld();
}
BENCHMARK(BM_TileMenuTree)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// An application tile's menu tree as its window count grows: the window list is the
// part that scales.
void BM_AppTileMenuTreeWithWindows(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    auto desktop = menuDesktop(windows);
    const auto shown = WindowRegistry::shared().windows().get().size();
    static std::string message;
    if (shown != windows) {
        message = QStringLiteral("the desktop came up with %1 of %2 windows").arg(shown).arg(windows).toStdString();
        state.SkipWithError(message.c_str());
    }
    const Tile tile { QStringLiteral("pinned:editor"), AppTile { QStringLiteral("com.example.editor"), QStringLiteral("Editor"), std::nullopt } };
    for (auto _ : state)
        benchmark::DoNotOptimize(TileMenus::contextActions(tile, 0));
    state.SetComplexityN(windows);
    endWorld();
}
// 10 to 250 windows of one application (the registry reads at most 256 per application).
BENCHMARK(BM_AppTileMenuTreeWithWindows)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(175)->Arg(250)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

namespace {

// Fills `folder` with `files` empty text files; the folder's URL.
QUrl folderOfFiles(const QTemporaryDir& folder, int files, benchmark::State& state)
{
    for (int i = 0; i < files; ++i) {
        QFile file(folder.filePath(QStringLiteral("document %1.txt").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the folder's files");
    }
    return QUrl::fromLocalFile(folder.path());
}

} // namespace

// One level of a folder list menu (limit 29, the rest in "Show More"; subfolder levels
// are built only when they open); at 1,000 files the goal is 5 ms.
void BM_FolderListMenuLevel(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QUrl url = folderOfFiles(folder, files, state);
    for (auto _ : state) {
        QList<ContextAction> level = FileMenus::folderListLevel(url, FolderTileSortMode::name, 29);
        benchmark::DoNotOptimize(level);
    }
    state.SetComplexityN(files);
}
// 100 to 10,000 files.
BENCHMARK(BM_FolderListMenuLevel)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The same level for a folder no view has listed in the last 15 s: the listing and the
// sort are part of every opening.
void BM_FolderListMenuLevelUnlisted(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    auto loop = std::make_shared<ManualRunLoop>();
    RunLoop::install(loop);
    QTemporaryDir folder;
    const QUrl url = folderOfFiles(folder, files, state);
    for (auto _ : state) {
        state.PauseTiming();
        loop->advance(FolderAccessService::staleAfter);
        state.ResumeTiming();
        QList<ContextAction> level = FileMenus::folderListLevel(url, FolderTileSortMode::name, 29);
        benchmark::DoNotOptimize(level);
    }
    state.SetComplexityN(files);
}
BENCHMARK(BM_FolderListMenuLevelUnlisted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a folder popover computes before its first frame: the listing, the sorted cells
// with their names and pictures, the grid's size; at 5,000 files the goal is 100 ms
// (the grid itself builds only the cells on screen).
void BM_FolderPopoverFirstFrame(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    menuDesktop(1);
    QTemporaryDir folder;
    for (int i = 0; i < files; ++i) {
        QFile file(folder.filePath(QStringLiteral("document %1.%2").arg(i).arg(i % 10 == 0 ? "png" : "txt")));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the folder's files");
    }
    FolderTile tile;
    tile.url = QUrl::fromLocalFile(folder.path());
    tile.displayName = QStringLiteral("Folder");
    tile.sortMode = FolderTileSortMode::name;
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    for (auto _ : state) {
        state.PauseTiming();
        loop.advance(FolderAccessService::staleAfter);
        state.ResumeTiming();
        FolderPopoverViewModel content;
        content.start(tile, FolderAccessService::shared().contents(tile.url));
        QVariantList cells = content.itemsValue();
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(content.preferredSize());
    }
}
BENCHMARK(BM_FolderPopoverFirstFrame)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
