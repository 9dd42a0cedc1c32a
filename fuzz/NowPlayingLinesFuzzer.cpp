// The now-playing helper's output as the dock reads it: cut into lines (in reads of any
// size, with a line bound), decoded, and merged into player states.
#include "foundation/Log.h"
#include "foundation/ManualRunLoop.h"
#include "fuzz/FuzzSupport.h"
#include "widget_data/MediaRemoteBridge.h"
#include "widget_data/MediaRemoteHelperProcess.h"

#include <QList>

#include <cmath>
#include <vector>

using namespace palvo;

namespace {

// Keeps every record, so the debug texts are formatted too, and drops them.
class DroppingSink final : public LogSink {
    void write(const LogRecord&) override {}
    void diagnostic(const QString&) override {}
};

using Events = std::vector<std::optional<MediaRemoteSnapshot>>;

// What the helper object should hand over for `stream`: every complete non-empty line of
// at most `limit` bytes that decodes, or is "null".
Events expectedEvents(const QByteArray& stream, qsizetype limit)
{
    Events events;
    const QList<QByteArray> pieces = stream.split('\n');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) { // the last piece has no line feed yet
        const QByteArray& line = pieces[i];
        if (line.isEmpty() || line.size() > limit)
            continue;
        if (auto snapshot = media_remote::decodeSnapshot(line))
            events.push_back(std::move(snapshot));
        else if (line == "null")
            events.push_back(std::nullopt);
    }
    return events;
}

void checkState(const MediaPlaybackState& state, const std::optional<MediaRemoteSnapshot>& snapshot)
{
    FUZZ_CHECK(!state.bundleIdentifier.isEmpty());
    FUZZ_CHECK(std::isfinite(state.currentTime) && std::isfinite(state.duration));
    if (!state.isAvailable) {
        FUZZ_CHECK(state.title.isEmpty() && state.artist.isEmpty() && !state.artworkData);
        return;
    }
    FUZZ_CHECK(!state.title.isEmpty() || !state.artist.isEmpty() || state.artworkData);
    // What the line itself says wins over what an earlier line said; a full payload keeps
    // nothing of earlier ones.
    const MediaRemotePayload& p = snapshot->payload;
    const bool full = !snapshot->diff.value_or(false);
    if (p.title || full)
        FUZZ_CHECK(state.title == p.title.value_or(QString()));
    if (p.artist || full)
        FUZZ_CHECK(state.artist == p.artist.value_or(QString()));
    if (p.elapsedTime || full)
        FUZZ_CHECK(state.currentTime == p.elapsedTime.value_or(0));
    if (p.playing || full)
        FUZZ_CHECK(state.isPlaying == p.playing.value_or(false));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunLoop::install(std::make_shared<ManualRunLoop>());
    installLogSink(std::make_shared<DroppingSink>());
    return 0;
}

// Input: one byte for the read size, one for the line bound, then the helper's output.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype readSize = 1 + data[0];
    const qsizetype limit = 4 + qsizetype(data[1]) * 4;
    const QByteArray stream = fuzzBytes(data + 2, size - 2);

    MediaRemoteHelperProcess helper(limit);
    Events events;
    helper.onSnapshot = [&events](const std::optional<MediaRemoteSnapshot>& snapshot) { events.push_back(snapshot); };
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
        helper.drainOutput(stream.mid(at, readSize));
        FUZZ_CHECK(helper.bufferedBytes() <= limit);
    }
    // However the output was cut into reads, the same lines come out.
    FUZZ_CHECK(events == expectedEvents(stream, limit));

    MediaRemoteBridge& bridge = MediaRemoteBridge::shared();
    for (const auto& snapshot : events) {
        if (snapshot) {
            // A decoded line written back and read again is the same line.
            FUZZ_CHECK(media_remote::decodeSnapshot(media_remote::encodeSnapshot(*snapshot)) == snapshot);
        }
        std::vector<std::optional<MediaPlaybackState>> reports;
        bridge.onStateChange = [&reports](const std::optional<MediaPlaybackState>& state) { reports.push_back(state); };
        bridge.handleSnapshot(snapshot);
        FUZZ_CHECK(reports.size() <= 1);
        if (!reports.empty() && reports.front())
            checkState(*reports.front(), snapshot);
        if (!snapshot)
            FUZZ_CHECK(reports.size() == 1 && !reports.front());
    }
    bridge.onStateChange = nullptr;
    return 0;
}
