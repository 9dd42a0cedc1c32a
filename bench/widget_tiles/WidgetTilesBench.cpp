#include "foundation/RunLoop.h"
#include "widget_tiles/KaraokeLyricsViewModel.h"
#include "widget_tiles/NowPlayingModel.h"
#include "widget_tiles/SmartStackTileViewModel.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace palvo;

namespace {

QList<LyricsLine> songLines(int count)
{
    QList<LyricsLine> lines;
    for (int i = 0; i < count; ++i)
        lines.append({ i * 3.5, QStringLiteral("A line of the song, number %1").arg(i) });
    return lines;
}

// One karaoke tick: the player's state, the estimated position and the active line of a
// long song (goal: at most 50 µs).
void BM_KaraokeTick(benchmark::State& state)
{
    auto playing = std::make_shared<NowPlayingState>();
    playing->title = QStringLiteral("Song");
    playing->artist = QStringLiteral("Singer");
    playing->duration = 420;
    playing->currentTime = 200;
    playing->isPlaying = true;
    playing->lastUpdated = RunLoop::main().wallClock();
    KaraokeLyricsViewModel karaoke;
    karaoke.setStateSource([playing](const QString&) { return std::optional<NowPlayingState>(*playing); });
    karaoke.setLines(songLines(int(state.range(0))));
    karaoke.setActive(true);
    double time = 0;
    for (auto _ : state) {
        time = time > 400 ? 0 : time + 0.15;
        playing->currentTime = time;
        karaoke.refresh();
        benchmark::DoNotOptimize(karaoke.activeIndex());
    }
}
BENCHMARK(BM_KaraokeTick)->Arg(40)->Arg(120);

// One second of the expanded panel's progress: position, fraction and both time texts.
void BM_NowPlayingProgress(benchmark::State& state)
{
    NowPlayingState playing;
    playing.duration = 240;
    playing.currentTime = 30;
    playing.isPlaying = true;
    playing.lastUpdated = RunLoop::main().wallClock();
    QDateTime now = playing.lastUpdated;
    for (auto _ : state) {
        now = now.addMSecs(1000);
        benchmark::DoNotOptimize(now_playing::progress(playing, now));
    }
}
BENCHMARK(BM_NowPlayingProgress);

// One wheel event on a smart stack of eight widgets.
void BM_SmartStackScroll(benchmark::State& state)
{
    SmartStackPager pager;
    pager.appeared({ "a", "b", "c", "d", "e", "f", "g", "h" });
    for (auto _ : state)
        benchmark::DoNotOptimize(pager.handleScroll(0, -1));
}
BENCHMARK(BM_SmartStackScroll);

} // namespace
