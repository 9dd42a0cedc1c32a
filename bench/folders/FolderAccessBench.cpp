#include "folders/FolderAccessService.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/Shared.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <utime.h>

using namespace palvo;

namespace {

// A folder of `count` files with distinct modification times and sizes.
std::unique_ptr<QTemporaryDir> folderOf(int count, benchmark::State& state)
{
    auto folder = std::make_unique<QTemporaryDir>();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const QString path = folder->filePath(QStringLiteral("document %1.txt").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 97, 'x')) < 0)
            state.SkipWithError("cannot create the folder's files");
        file.close();
        utimbuf times { now - i * 7 % 5000, now - i * 7 % 5000 };
        ::utime(QFile::encodeName(path).constData(), &times);
    }
    return folder;
}

} // namespace

// Listing a folder (no cached listing) and sorting it by the tile's mode, as a folder
// tile's face, popover and menus do on the main thread; at 5,000 entries the goal is 30 ms.
void BM_FolderListAndSort(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto mode = static_cast<FolderTileSortMode>(state.range(1));
    auto loop = std::make_shared<ManualRunLoop>();
    RunLoop::install(loop);
    SharedInstances::resetForTesting();
    const auto folder = folderOf(count, state);
    const QUrl url = QUrl::fromLocalFile(folder->path());
    for (auto _ : state) {
        state.PauseTiming();
        loop->advance(FolderAccessService::staleAfter);
        state.ResumeTiming();
        const FolderContentsSnapshot snapshot = FolderAccessService::shared().contents(url);
        QList<QUrl> sorted = FolderAccessService::sortedURLs(snapshot.items, mode);
        benchmark::DoNotOptimize(sorted);
    }
    state.SetComplexityN(count);
    SharedInstances::resetForTesting();
}
BENCHMARK(BM_FolderListAndSort)
    ->ArgsProduct({ { 500, 5000 }, { int(FolderTileSortMode::name), int(FolderTileSortMode::dateAdded), int(FolderTileSortMode::kind) } })
    ->Unit(benchmark::kMillisecond);
