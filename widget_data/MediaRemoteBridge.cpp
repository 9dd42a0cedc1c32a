/*
 * Turns the helper's snapshots of what players play into MediaPlaybackState reports, and transport
 * commands into JSON lines for the helper. A snapshot enters through handleSnapshot, which merges
 * a partial one over the stored payload of its player, settles which player it belongs to and
 * reports through onStateChange; an empty snapshot from a player without a stored payload is
 * dropped instead. The stored payloads are shared with the favourite lookup, whose later answer
 * can send a second report for Music. The maps have no locks, so all of this has to stay on the
 * main thread.
 */
#include "widget_data/MediaRemoteBridge.h"

#include "foundation/RunLoop.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Scripting.h"
#include "platform/Workspace.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace palvo {

namespace media_remote {

// The result is one compact JSON object without a line feed at its end. A seek to 42.5 with no
// player gives {"command":"seek","position":42.5}: an empty player or an absent position leaves
// its key out.
QByteArray commandLine(MediaRemoteCommand command, const QString& player, std::optional<double> position)
{
    const char* name = "play";
    switch (command) {
    case MediaRemoteCommand::play: name = "play"; break;
    case MediaRemoteCommand::pause: name = "pause"; break;
    case MediaRemoteCommand::togglePlayPause: name = "togglePlayPause"; break;
    case MediaRemoteCommand::nextTrack: name = "nextTrack"; break;
    case MediaRemoteCommand::previousTrack: name = "previousTrack"; break;
    case MediaRemoteCommand::seek: name = "seek"; break;
    }
    QJsonObject object { { QStringLiteral("command"), QLatin1String(name) } };
    if (!player.isEmpty())
        object.insert(QStringLiteral("player"), player);
    if (position)
        object.insert(QStringLiteral("position"), *position);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Qt's decoder alone accepts text whose padding was left off, hence the extra length test. "QUI="
// gives the two bytes "AB", while "QUI" has three characters, is no multiple of four and gives
// nothing.
std::optional<QByteArray> decodeArtwork(const QString& text)
{
    // Without the abort option Qt skips characters that are not base64 and returns damaged bytes
    // as a success.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 conversion turns other characters into "?", which is not base64 either.
    if (!result || text.size() % 4 != 0)
        return std::nullopt;
    return *result;
}

// The running test comes first so that asking does not start Music. An error, such as there being
// no current track, becomes false, and queryFavorite compares the returned text with "true".
QString favoriteQueryScript()
{
    return QStringLiteral("tell application \"Music\"\n    if it is running then\n        try\n            return favorited of current track\n"
                          "        on error\n            return false\n        end try\n    end if\n    return false\nend tell");
}

// The mark goes to whatever track is current when the script runs. The try block swallows errors,
// so the script's end does not tell whether the mark was set.
QString setFavoriteScript(bool favorite)
{
    return QStringLiteral("tell application \"Music\"\n    if it is running then\n        try\n            set favorited of current track to ")
        + (favorite ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("\n        end try\n    end if\nend tell");
}

} // namespace media_remote

namespace {

// A field the diff lacks is taken from the previous payload. With title "A" and 10 seconds stored,
// a diff holding only playing = false gives title "A", 10 seconds, not playing. JSON null also
// arrives as an absent field and so keeps the old value, while an empty string is present and
// replaces it. Without a previous payload the diff stands alone.
MediaRemotePayload merged(const MediaRemotePayload& incoming, const MediaRemotePayload* previous)
{
    if (!previous)
        return incoming;
    MediaRemotePayload out = incoming;
    auto fill = [](auto& field, const auto& old) {
        if (!field)
            field = old;
    };
    fill(out.bundleIdentifier, previous->bundleIdentifier);
    fill(out.parentApplicationBundleIdentifier, previous->parentApplicationBundleIdentifier);
    fill(out.title, previous->title);
    fill(out.artist, previous->artist);
    fill(out.album, previous->album);
    fill(out.duration, previous->duration);
    fill(out.elapsedTime, previous->elapsedTime);
    fill(out.playing, previous->playing);
    fill(out.artworkData, previous->artworkData);
    fill(out.artworkMimeType, previous->artworkMimeType);
    fill(out.timestamp, previous->timestamp);
    return out;
}

// The parent application wins over the reporting process, so several processes of one application
// share one stored payload and one state.
std::optional<QString> keyOf(const MediaRemotePayload& payload)
{
    if (payload.parentApplicationBundleIdentifier)
        return payload.parentApplicationBundleIdentifier;
    return payload.bundleIdentifier;
}

// Absent parts count as empty, so a track without an album gives "Title|Artist|". The two bars are
// there in every case, which means a key is never the empty string; queryFavorite relies on that.
QString favoriteTrackKey(const MediaRemotePayload& payload)
{
    return payload.title.value_or(QString()) + QLatin1Char('|') + payload.artist.value_or(QString()) + QLatin1Char('|') + payload.album.value_or(QString());
}

// Takes the decoded artwork, not the payload's text, so artwork that is not valid base64 does not
// count as content.
bool hasContent(const MediaRemotePayload& payload, const std::optional<QByteArray>& artwork)
{
    return !payload.title.value_or(QString()).isEmpty() || !payload.artist.value_or(QString()).isEmpty() || artwork;
}

std::optional<QByteArray> artworkOf(const MediaRemotePayload& payload)
{
    return payload.artworkData ? media_remote::decodeArtwork(*payload.artworkData) : std::nullopt;
}

// Falls back to the identifier itself when there is no workspace, no known application or no local
// file behind its address.
QString displayNameFor(const QString& identifier)
{
    if (auto workspace = Platform::find<Workspace>())
        if (const std::optional<QUrl> url = workspace->urlForApplication(identifier); url && url->isLocalFile())
            return displayNameAtPath(url->toLocalFile());
    return identifier;
}

} // namespace

MediaRemoteBridge::MediaRemoteBridge()
{
    // The callback holds only a weak pointer, which expires with the bridge, so a late snapshot
    // does not reach a destroyed object.
    std::weak_ptr<bool> alive = alive_;
    helper_.onSnapshot = [this, alive](const std::optional<MediaRemoteSnapshot>& snapshot) {
        if (alive.lock())
            handleSnapshot(snapshot);
    };
}

MediaRemoteBridge::~MediaRemoteBridge() { *alive_ = false; }

QString MediaRemoteBridge::displayName(const QString& identifier) const
{
    // Looked up once per player: the lookup may read the desktop's application entries.
    auto found = displayNames_.constFind(identifier);
    // The fallback name is kept too: a player whose application was not found shows its identifier
    // for as long as the bridge lives.
    if (found == displayNames_.constEnd())
        found = displayNames_.insert(identifier, displayNameFor(identifier));
    return *found;
}

bool MediaRemoteBridge::sendRemoteCommand(MediaRemoteCommand command, const QString& player, std::optional<double> position)
{
    return helper_.writeCommand(media_remote::commandLine(command, player, position));
}

// Decodes the artwork afresh from the stored payload, for callers that have no decoded copy at
// hand.
MediaPlaybackState MediaRemoteBridge::stateFor(const QString& identifier, const MediaRemotePayload& payload) const
{
    return stateFor(identifier, payload, artworkOf(payload));
}

MediaPlaybackState MediaRemoteBridge::stateFor(const QString& identifier, const MediaRemotePayload& payload, std::optional<QByteArray> artwork) const
{
    MediaPlaybackState state;
    state.bundleIdentifier = identifier;
    state.displayName = displayName(identifier);
    state.title = payload.title.value_or(QString());
    state.artist = payload.artist.value_or(QString());
    state.album = payload.album.value_or(QString());
    state.currentTime = payload.elapsedTime.value_or(0);
    state.duration = payload.duration.value_or(0);
    state.isPlaying = payload.playing.value_or(false);
    state.isAvailable = true;
    state.supportsFavorite = identifier == QLatin1String(musicBundleIdentifier);
    // The last known answer, or false for a track not asked about yet; queryFavorite corrects it
    // with another report.
    state.isFavorite = state.supportsFavorite && favoriteByTrack_.value(favoriteTrackKey(payload), false);
    state.artworkData = std::move(artwork);
    // The time this state is built, not the payload's own timestamp. The service picks the current
    // player by the latest of these times.
    state.lastUpdated = RunLoop::main().wallClock();
    return state;
}

void MediaRemoteBridge::handleSnapshot(const std::optional<MediaRemoteSnapshot>& snapshot)
{
    auto report = [this](const std::optional<MediaPlaybackState>& state) {
        if (onStateChange)
            onStateChange(state);
    };
    if (!snapshot) {
        report(std::nullopt);
        return;
    }
    const std::optional<QString> key = keyOf(snapshot->payload);
    // A player's diff merges over its own last payload; only a payload that names no
    // player at all continues the last active one.
    const MediaRemotePayload* previous = nullptr;
    if (key) {
        if (auto found = lastPayloadByBundleIdentifier_.constFind(*key); found != lastPayloadByBundleIdentifier_.constEnd())
            previous = &*found;
    } else if (lastActiveBundleIdentifier_) {
        if (auto found = lastPayloadByBundleIdentifier_.constFind(*lastActiveBundleIdentifier_); found != lastPayloadByBundleIdentifier_.constEnd())
            previous = &*found;
    }
    // The pointer into the map is used up here, in making a copy. It must not be read after the
    // emplace below, which may move the map's entries.
    MediaRemotePayload payload = snapshot->diff.value_or(false) ? merged(snapshot->payload, previous) : snapshot->payload;
    // Taken again after the merge, because a diff that names no player gets its identifier from
    // the last active one.
    const QString identifier = keyOf(payload).value_or(QString());
    if (identifier.isEmpty()) {
        report(std::nullopt);
        return;
    }
    // Decoded once: it decides whether there is content and becomes the state's artwork.
    std::optional<QByteArray> artwork = artworkOf(payload);
    if (!hasContent(payload, artwork)) {
        // Only this player stopped showing anything; the others keep theirs. A player
        // never seen before has nothing to empty.
        if (!lastPayloadByBundleIdentifier_.contains(identifier))
            return;
        // The stored payload is left as it was, so a later diff from this player still merges over
        // its last payload with content.
        MediaPlaybackState emptied;
        emptied.bundleIdentifier = identifier;
        emptied.displayName = displayName(identifier);
        emptied.isAvailable = false;
        emptied.lastUpdated = RunLoop::main().wallClock();
        report(emptied);
        return;
    }
    const MediaRemotePayload& stored = *lastPayloadByBundleIdentifier_.emplace(identifier, std::move(payload));
    lastActiveBundleIdentifier_ = identifier;
    // Asked before the report but answered later, so the report below carries the favourite mark
    // as last known.
    if (identifier == QLatin1String(musicBundleIdentifier))
        queryFavorite(favoriteTrackKey(stored));
    report(stateFor(identifier, stored, std::move(artwork)));
}

void MediaRemoteBridge::queryFavorite(const QString& trackKey)
{
    // The query runs off the main thread in the scripting system; its answer updates the
    // state of the track it was asked for, if Music still plays that track.
    auto scripting = Platform::find<Scripting>();
    // Snapshots of one track can come in quick succession; while its query runs, further ones
    // start no second script. A cleared marker equals no track key, as each key holds two bars.
    if (!scripting || favoriteQueryRunning_ == trackKey)
        return;
    favoriteQueryRunning_ = trackKey;
    std::weak_ptr<bool> alive = alive_;
    scripting->run(media_remote::favoriteQueryScript(), 5, [this, alive, trackKey](ScriptRun run) {
        if (!alive.lock())
            return;
        // A query for a newer track may have taken over the marker meanwhile, and the older answer
        // must not clear it.
        if (favoriteQueryRunning_ == trackKey)
            favoriteQueryRunning_.clear();
        // A script that did not compile or that ended in an error counts as not favourite.
        const bool favorite = run.compiled && !run.error && run.result.trimmed() == QLatin1String("true");
        const bool changed = favoriteByTrack_.value(trackKey, false) != favorite;
        favoriteByTrack_.insert(trackKey, favorite);
        const QString music = QString::fromLatin1(musicBundleIdentifier);
        const auto last = lastPayloadByBundleIdentifier_.constFind(music);
        // The answer is stored in any case, but reported only when it changes the mark and Music's
        // last payload is still that track. Otherwise it would put the old track's mark on the new
        // one.
        if (changed && last != lastPayloadByBundleIdentifier_.constEnd() && favoriteTrackKey(*last) == trackKey && onStateChange)
            onStateChange(stateFor(music, *last));
    });
}

} // namespace palvo
