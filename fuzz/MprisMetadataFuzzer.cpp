// A media player's metadata as the now-playing helper reads it from D-Bus: any program on
// the session bus may claim a player's name and send any values under any keys.
#include "fuzz/FuzzSupport.h"
#include "widget_data/MediaRemoteHelperProcess.h"
#include "widget_data/now_playing_helper/MprisWatcher.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace palvo;

namespace {

// A value as D-Bus hands it over: plain, or wrapped in a variant or an object path.
QVariant busValue(FuzzReader& reader, int depth = 0)
{
    switch (reader.byte() % 4) {
    case 0: return QVariant::fromValue(QDBusVariant(depth < 3 ? busValue(reader, depth + 1) : reader.variant()));
    case 1: return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/") + reader.text()));
    default: return reader.variant();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzReader reader(fuzzBytes(data, size));
    QVariantMap given;
    for (int n = reader.byte() % 12; n > 0; --n)
        given.insert(reader.key({ "xesam:title", "xesam:artist", "xesam:album", "mpris:length", "mpris:artUrl", "mpris:trackid" }), busValue(reader));

    now_playing::PlayerState player;
    player.busName = QStringLiteral("org.mpris.MediaPlayer2.") + reader.text();
    player.identifier = now_playing::playerIdentifier(player.busName, reader.text());
    player.metadata = now_playing::plainMetadata(QVariant(given));
    player.playbackStatus = reader.text();
    player.positionMicroseconds = reader.raw<std::int64_t>();
    player.artwork = reader.text().toUtf8();
    player.artUrl = reader.text();

    // Whatever a player sends, the helper's line is one the dock reads back.
    const QByteArray line = now_playing::payloadLine(player);
    FUZZ_CHECK(!line.contains('\n'));
    const std::optional<MediaRemoteSnapshot> snapshot = media_remote::decodeSnapshot(line);
    FUZZ_CHECK(snapshot.has_value());
    FUZZ_CHECK(snapshot->payload.bundleIdentifier == player.identifier);
    if (now_playing::hasContent(player))
        FUZZ_CHECK(snapshot->payload.title.has_value() && snapshot->payload.elapsedTime.has_value() && *snapshot->payload.elapsedTime >= 0);
    return 0;
}
