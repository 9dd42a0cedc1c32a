// The now-playing helper's output as the dock reads it: cut into lines (in reads of any
// size, with a line bound), decoded, and merged into player states.
#include "foundation/Log.h"
#include "foundation/ManualRunLoop.h"
#include "fuzz/FuzzSupport.h"
#include "widget_data/MediaRemoteBridge.h"
#include "widget_data/MediaRemoteHelperProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cmath>
#include <type_traits>
#include <vector>

using namespace palvo;

namespace {

// Keeps every record, so the debug texts are formatted too, and drops them.
class DroppingSink final : public LogSink {
    void write(const LogRecord&) override {}
    void diagnostic(const QString&) override {}
};

// The line as Qt's JSON reader sees it, read by the same rules: what the helper object's
// own reader accepts, this one must accept alike.
template <class T>
bool readField(const QJsonObject& object, const char* key, std::optional<T>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.isString())
            return false;
        field = value.toString();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return false;
        field = value.toDouble();
    } else {
        if (!value.isBool())
            return false;
        field = value.toBool();
    }
    return true;
}

std::optional<MediaRemoteSnapshot> qtDecode(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    MediaRemoteSnapshot s;
    if (!readField(top, "type", s.type) || !readField(top, "diff", s.diff) || !top.value(QLatin1String("payload")).isObject())
        return std::nullopt;
    const QJsonObject o = top.value(QLatin1String("payload")).toObject();
    MediaRemotePayload& p = s.payload;
    if (!readField(o, "bundleIdentifier", p.bundleIdentifier) || !readField(o, "parentApplicationBundleIdentifier", p.parentApplicationBundleIdentifier)
        || !readField(o, "title", p.title) || !readField(o, "artist", p.artist) || !readField(o, "album", p.album)
        || !readField(o, "duration", p.duration) || !readField(o, "elapsedTime", p.elapsedTime) || !readField(o, "playing", p.playing)
        || !readField(o, "artworkData", p.artworkData) || !readField(o, "artworkMimeType", p.artworkMimeType)
        || !readField(o, "timestamp", p.timestamp))
        return std::nullopt;
    return s;
}

// Whether every text of the snapshot is well-formed UTF-16 (Qt's reader lets a lone
// surrogate escape through; ours refuses the line).
bool wellFormed(const MediaRemoteSnapshot& s)
{
    const MediaRemotePayload& p = s.payload;
    for (const auto* text : { &s.type, &p.bundleIdentifier, &p.parentApplicationBundleIdentifier, &p.title, &p.artist, &p.album,
             &p.artworkData, &p.artworkMimeType, &p.timestamp })
        if (*text && !QStringView(**text).isValidUtf16())
            return false;
    return true;
}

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
        std::optional<MediaRemoteSnapshot> snapshot = media_remote::decodeSnapshot(line);
        const std::optional<MediaRemoteSnapshot> qt = qtDecode(line);
        if (snapshot)
            FUZZ_CHECK(qt == snapshot);
        // Whatever Qt reads, written out again as the helper writes it, reads the same.
        if (qt && wellFormed(*qt))
            FUZZ_CHECK(media_remote::decodeSnapshot(media_remote::encodeSnapshot(*qt)) == qt);
        if (snapshot)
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
