// Window pictures: one full-HD window captured and scaled to its preview (the goal is
// 15 ms, off the main thread), the scaling alone, and the cache's refresh decision over a
// desktop whose previews are all cached (it runs on every change of the window list and
// must stay cheap), with the memory the cached previews take.
#include "bench/support/BenchWorld.h"
#include "foundation/ManualRunLoop.h"
#include "platform/Platform.h"
#include "platform/WindowServer.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "workspace/WindowPreviewCapture.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <benchmark/benchmark.h>

namespace {

using namespace palvo;

std::shared_ptr<SimDesktop> fullHDDesktop(int windows)
{
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    SimDesktopBuilder builder;
    builder.screen(Rect(0, 0, 1920, 1080), std::nullopt, 1.0);
    for (int app = 0; app < (windows + 1) / 2; ++app) {
        builder.app(QStringLiteral("com.example.app%1").arg(app), QStringLiteral("App %1").arg(app));
        for (int i = 0; i < 2 && app * 2 + i < windows; ++i)
            builder.window(QStringLiteral("Window %1").arg(app * 2 + i), Rect(0, 0, 1920, 1080));
    }
    return builder.install();
}

void BM_CaptureAndScaleFullHDWindow(benchmark::State& state)
{
    auto desktop = fullHDDesktop(1);
    auto& server = Platform::get<WindowServer>();
    const std::uint32_t number = desktop->windowOrder().front();
    for (auto _ : state) {
        const QImage picture = server.windowImage(Rect::null(), windowListIncludingWindow, number, windowImageBoundsIgnoreFraming | windowImageBestResolution);
        const QImage preview = WindowPreviewCapture::scaledPreviewImage(picture, WindowPreviewCapture::appWindowPreviewLimit);
        benchmark::DoNotOptimize(preview.constBits());
    }
    bench::resetWorld();
}
BENCHMARK(BM_CaptureAndScaleFullHDWindow)->Unit(benchmark::kMillisecond);

void BM_ScaleToPreview(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    QImage picture(width, width * 9 / 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(240, 240, 244));
    for (auto _ : state) {
        const QImage preview = WindowPreviewCapture::scaledPreviewImage(picture, WindowPreviewCapture::appWindowPreviewLimit);
        benchmark::DoNotOptimize(preview.constBits());
    }
}
// A laptop window, full HD, and a 4K window at scale 2.
BENCHMARK(BM_ScaleToPreview)->Arg(1280)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

void BM_RefreshWithEveryPreviewCached(benchmark::State& state)
{
    const int kWindows = static_cast<int>(state.range(0));
    auto desktop = fullHDDesktop(kWindows);
    auto& service = WorkspaceService::shared();
    auto& loop = static_cast<ManualRunLoop&>(RunLoop::main());
    loop.runUntilIdle();
    const QList<AppWindow> windows = service.previewEligibleWindows(true);
    if (service.appWindowPreviews().get().size() != kWindows)
        state.SkipWithError("not every window was captured");
    for (auto _ : state) {
        service.refreshAppWindowPreviews(windows);
        benchmark::DoNotOptimize(service.appWindowPreviews().get().size());
    }
    qint64 bytes = 0;
    for (const PackedImage& preview : service.appWindowPreviews().get())
        bytes += preview.packedBytes();
    state.counters["previewBytes"] = static_cast<double>(bytes);
    state.SetComplexityN(kWindows);
    bench::resetWorld();
}
// 10 to 200 windows; 100 is the busy desktop.
BENCHMARK(BM_RefreshWithEveryPreviewCached)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
