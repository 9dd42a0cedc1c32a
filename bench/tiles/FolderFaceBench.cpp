// A folder tile's face over a large folder: the listing and sort it starts from, and what
// it decides after the listing (its stack's pictures), which must fit in one frame.
#include "folders/FolderAccessService.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tiles/FolderTileViewModel.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace palvo;

namespace {

// A folder of `count` documents, every tenth a picture, as a downloads folder is.
std::unique_ptr<QTemporaryDir> largeFaceFolder(int count, benchmark::State& state)
{
    auto folder = std::make_unique<QTemporaryDir>();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    for (int i = 0; i < count; ++i) {
        const QString path = folder->filePath(QStringLiteral("document %1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 10 == 0 ? "png" : "txt"));
        if (i % 10 == 0 ? !picture.save(path, "PNG") : !QFile(path).open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the folder's files");
    }
    return folder;
}

FolderTileViewModel::Inputs faceInputsOf(const QTemporaryDir& folder)
{
    FolderTile tile;
    tile.url = QUrl::fromLocalFile(folder.path());
    tile.displayName = QStringLiteral("Downloads");
    tile.displayMode = FolderTileDisplayMode::contents;
    tile.sortMode = FolderTileSortMode::name;
    return { tile, false, { 60, 60 } };
}

void startFaceWorld()
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder().install();
}

void endFaceWorld()
{
    SharedInstances::resetForTesting();
    Platform::resetForTesting();
    static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
}

} // namespace

// A face made over a folder not listed yet: the listing, its sort and the stack; the
// listing and sort of 5,000 items keep their 30 ms goal, the face adds at most a frame.
void BM_FolderFaceOfALargeFolder(benchmark::State& state)
{
    const auto folder = largeFaceFolder(static_cast<int>(state.range(0)), state);
    for (auto _ : state) {
        state.PauseTiming();
        endFaceWorld();
        startFaceWorld();
        state.ResumeTiming();
        FolderTileViewModel face;
        face.update(faceInputsOf(*folder));
        benchmark::DoNotOptimize(face.stackEntries());
    }
    endFaceWorld();
}
BENCHMARK(BM_FolderFaceOfALargeFolder)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the face decides once the listing is there (a fresh face over a folder already
// listed, with no picture cached yet): its stack's pictures, an image file's read
// for its own picture. The goal is one frame, 16 ms, whatever the folder's size.
void BM_FolderFaceAfterTheListing(benchmark::State& state)
{
    const auto folder = largeFaceFolder(static_cast<int>(state.range(0)), state);
    for (auto _ : state) {
        state.PauseTiming();
        endFaceWorld();
        startFaceWorld();
        benchmark::DoNotOptimize(FolderAccessService::shared().contents(QUrl::fromLocalFile(folder->path())));
        state.ResumeTiming();
        FolderTileViewModel face;
        face.update(faceInputsOf(*folder));
        benchmark::DoNotOptimize(face.stackEntries());
    }
    endFaceWorld();
}
BENCHMARK(BM_FolderFaceAfterTheListing)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
