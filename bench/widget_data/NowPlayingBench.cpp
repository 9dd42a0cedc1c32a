#include "widget_data/Lyrics.h"
#include "widget_data/MediaRemoteBridge.h"
#include "widget_data/MediaRemoteHelperProcess.h"

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// 10,000 lines as a player writes them: full payloads and elapsed-time diffs of three
// players, now and then a null line.
QByteArray protocolLines()
{
    QByteArray out;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray player = "player" + QByteArray::number(i % 3);
        if (i % 500 == 499)
            out += "null\n";
        else if (i % 10 == 0)
            out += R"({"type":"data","diff":false,"payload":{"bundleIdentifier":")" + player + R"(","title":"Song )" + QByteArray::number(i)
                + R"(","artist":"Artist","album":"Album","duration":215.5,"elapsedTime":1,"playing":true}})" + "\n";
        else
            out += R"({"type":"data","diff":true,"payload":{"bundleIdentifier":")" + player + R"(","elapsedTime":)" + QByteArray::number(i) + "}}\n";
    }
    return out;
}

// A sink that keeps records from `level` up and drops them, as the application's console
// sink keeps notices and above.
class DroppingSink final : public LogSink {
public:
    explicit DroppingSink(LogLevel level) : level_(level) {}
    void write(const LogRecord&) override {}
    void diagnostic(const QString&) override {}
    LogLevel minimumLevel() const override { return level_; }

private:
    LogLevel level_;
};

void readTenThousandLines(benchmark::State& state, LogLevel logLevel)
{
    const std::shared_ptr<LogSink> previousSink = installLogSink(std::make_shared<DroppingSink>(logLevel));
    const QByteArray lines = protocolLines();
    int reports = 0;
    MediaRemoteBridge::shared().onStateChange = [&reports](const std::optional<MediaPlaybackState>&) { ++reports; };
    for (auto _ : state) {
        // Read in pipe-sized chunks, as the reader gets them.
        for (qsizetype at = 0; at < lines.size(); at += 65536)
            MediaRemoteBridge::shared().helper().drainOutput(lines.mid(at, 65536));
    }
    state.counters["reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
    installLogSink(previousSink);
}

} // namespace

// Cutting, decoding and merging 10,000 helper lines into player states, debug records off
// as in a normal run (goal: 20 ms).
static void BM_NowPlayingTenThousandLines(benchmark::State& state)
{
    readTenThousandLines(state, LogLevel::Notice);
}
BENCHMARK(BM_NowPlayingTenThousandLines)->Unit(benchmark::kMillisecond);

// The same with every debug record formatted (a sink that keeps them).
static void BM_NowPlayingTenThousandLinesDebugLog(benchmark::State& state)
{
    readTenThousandLines(state, LogLevel::Debug);
}
BENCHMARK(BM_NowPlayingTenThousandLinesDebugLog)->Unit(benchmark::kMillisecond);

// Parsing a song's synced lyrics (80 lines).
static void BM_LyricsParse(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("[%1:%2.%3] A line of the song number %4\n").arg(i / 20, 2, 10, QLatin1Char('0')).arg(i * 3 % 60, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0')).arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(lyrics::parseSyncedLyrics(text));
}
BENCHMARK(BM_LyricsParse)->Unit(benchmark::kMicrosecond);
