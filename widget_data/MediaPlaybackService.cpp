/*
 * Keeps the last known state of each media player, sends playback commands to them, and holds
 * lyrics per track. Reports from the bridge are posted to the main queue and stored by bundle
 * identifier; every command and query first resolves an owner to one of these states, where a
 * special owner means the most recently updated player with content. Commands go out through the
 * bridge and are followed by a delayed check that restarts the helper if needed. Lyrics are looked
 * up at most once per track key, except for spaced retries when no answer came.
 */
#include "widget_data/MediaPlaybackService.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Scripting.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaRemoteBridge.h"

#include <cmath>

namespace palvo {

MediaPlaybackService::MediaPlaybackService()
    : mediaRemote_(&MediaRemoteBridge::shared())
{
    std::weak_ptr<bool> alive = alive_;
    // Reports are applied on a later turn of the main queue, in the order they were made.
    mediaRemote_->onStateChange = [this, alive](const std::optional<MediaPlaybackState>& state) {
        postToMain([this, alive, state] {
            if (alive.lock())
                applyReport(state);
        });
    };
    // Posted so that the helper starts on a later turn, after construction has finished.
    postToMain([this, alive] {
        if (alive.lock())
            mediaRemote_->helper().startIfNeeded();
    });
}

MediaPlaybackService::~MediaPlaybackService()
{
    *alive_ = false;
    // The callback captures this object, so it is removed from the bridge, which is touched only
    // if it still exists.
    if (SharedInstances::exists<MediaRemoteBridge>())
        MediaRemoteBridge::shared().onStateChange = nullptr;
}

void MediaPlaybackService::applyReport(const std::optional<MediaPlaybackState>& state)
{
    // A report replaces the player's whole entry, including a play state that togglePlayPause had
    // only assumed. One without an identifier has no key to be stored under and is ignored.
    if (state) {
        if (state->bundleIdentifier.isEmpty())
            return;
        States states = states_.get();
        states.insert(state->bundleIdentifier, *state);
        states_.set(std::move(states));
        return;
    }
    if (states_.get().isEmpty())
        return; // nothing to empty
    const QDateTime now = RunLoop::main().wallClock();
    States states = states_.get();
    // An absent state blanks every player but keeps its entry and identifier. The cleared entries
    // are stamped with the same time.
    for (MediaPlaybackState& entry : states) {
        entry.title.clear();
        entry.artist.clear();
        entry.album.clear();
        entry.currentTime = 0;
        entry.duration = 0;
        entry.isPlaying = false;
        entry.isAvailable = false;
        entry.supportsFavorite = false;
        entry.isFavorite = false;
        entry.artworkData.reset();
        entry.lastUpdated = now;
    }
    states_.set(std::move(states));
}

// Players without content are passed over even if they reported last. Between equal times the one
// met first stays. The result is a copy, so it survives later changes to the map.
std::optional<MediaPlaybackState> MediaPlaybackService::currentState() const
{
    const MediaPlaybackState* current = nullptr;
    for (const MediaPlaybackState& state : states_.get()) {
        if (!state.hasNowPlayingContent())
            continue;
        if (!current || current->lastUpdated < state.lastUpdated)
            current = &state;
    }
    if (!current)
        return std::nullopt;
    return *current;
}

// A named owner is returned as it stands, even if that player has never reported; only the special
// owner depends on the known states.
std::optional<QString> MediaPlaybackService::playerBundleIdentifier(const QString& owner) const
{
    if (owner == QLatin1String(currentPlayerOwner)) {
        if (const auto current = currentState())
            return current->bundleIdentifier;
        return std::nullopt;
    }
    if (owner.isEmpty())
        return std::nullopt;
    return owner;
}

std::optional<MediaPlaybackState> MediaPlaybackService::ownerState(const QString& owner) const
{
    const std::optional<QString> identifier = playerBundleIdentifier(owner);
    if (!identifier)
        return std::nullopt;
    if (owner == QLatin1String(currentPlayerOwner))
        return currentState();
    const auto found = states_.get().constFind(*identifier);
    if (found == states_.get().constEnd())
        return std::nullopt;
    return *found;
}

// Each wait has its own number, so several commands in quick succession run independent checks and
// one cannot replace the handle of another.
void MediaPlaybackService::settleThenStartHelper()
{
    // The helper is checked once the command had a moment to reach it, so a helper that
    // died comes back after the user's next command.
    const quint64 wait = ++nextWait_;
    std::weak_ptr<bool> alive = alive_;
    settleWaits_.emplace(wait, RunLoop::main().schedule(commandSettleSeconds, [this, alive, wait] {
        if (!alive.lock())
            return;
        mediaRemote_->helper().startIfNeeded();
        // The handle is erased on a later turn, since erasing it here would remove the timer entry
        // while its own callback is still running.
        postToMain([this, alive, wait] {
            if (alive.lock())
                settleWaits_.erase(wait);
        });
    }));
}

void MediaPlaybackService::sendAndSettle(MediaRemoteCommand command, const QString& player, std::optional<double> position)
{
    mediaRemote_->sendRemoteCommand(command, player, position);
    settleThenStartHelper();
}

void MediaPlaybackService::togglePlayPause(const QString& owner)
{
    std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || !state->hasNowPlayingContent())
        return;
    // Shown at once; the player's next report confirms or corrects it.
    state->isPlaying = !state->isPlaying;
    // The new time also makes this the current player if another one had reported later.
    state->lastUpdated = RunLoop::main().wallClock();
    const QString identifier = state->bundleIdentifier;
    // The change is made on a copy and set as a whole, so that it goes through the published
    // value.
    States states = states_.get();
    states.insert(identifier, *state);
    states_.set(std::move(states));
    sendAndSettle(MediaRemoteCommand::togglePlayPause, identifier);
}

// Pausing goes through the toggle and so shows at once. Play is sent without touching the stored
// state, and also when nothing is known about the player; with no current player the identifier is
// empty.
void MediaPlaybackService::playOrPause(const QString& owner)
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (state && state->isPlaying) {
        togglePlayPause(owner);
        return;
    }
    sendAndSettle(MediaRemoteCommand::play, playerBundleIdentifier(owner).value_or(QString()));
}

void MediaPlaybackService::nextTrack(const QString& owner)
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || !state->hasNowPlayingContent())
        return;
    sendAndSettle(MediaRemoteCommand::nextTrack, state->bundleIdentifier);
}

void MediaPlaybackService::previousTrack(const QString& owner)
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || !state->hasNowPlayingContent())
        return;
    sendAndSettle(MediaRemoteCommand::previousTrack, state->bundleIdentifier);
}

void MediaPlaybackService::seek(const QString& owner, double seconds)
{
    // NaN and infinite positions are dropped, and negative ones go to the start: -3 becomes 0. The
    // upper end is not limited by the track's duration.
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || !state->hasNowPlayingContent() || !std::isfinite(seconds))
        return;
    sendAndSettle(MediaRemoteCommand::seek, state->bundleIdentifier, std::max(0.0, seconds));
}

void MediaPlaybackService::setFavorite(bool favorite, const QString& owner)
{
    // Favorites work by script and only for the one music player; for other owners this does
    // nothing. The script's outcome is not looked at, so the stored isFavorite changes only with a
    // later report.
    const std::optional<QString> identifier = playerBundleIdentifier(owner);
    if (!identifier || *identifier != QLatin1String(MediaRemoteBridge::musicBundleIdentifier))
        return;
    if (auto scripting = Platform::find<Scripting>())
        scripting->run(media_remote::setFavoriteScript(favorite), 5, [](ScriptRun) {});
    settleThenStartHelper();
}

// --- Lyrics ---------------------------------------------------------------------

bool MediaPlaybackService::canLoadLyrics(const QString& owner) const
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    return state && !state->title.isEmpty() && !state->artist.isEmpty();
}

std::optional<QString> MediaPlaybackService::trackKey(const QString& owner) const
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || !state->hasNowPlayingContent())
        return std::nullopt;
    // The special owner is resolved to the real player here, so the same track has one key whether
    // it is asked for by player or as the current one. The album is part of the key: two releases
    // of a song are looked up separately.
    const QString player = playerBundleIdentifier(owner).value_or(state->bundleIdentifier);
    return player + QLatin1Char('|') + state->title + QLatin1Char('|') + state->artist + QLatin1Char('|') + state->album;
}

QString MediaPlaybackService::lyricsServiceAddress() const
{
    const std::optional<QString> stored = PalvoPreferences::shared().lyricsServiceAddress.get();
    // An empty stored address counts as not set.
    return stored && !stored->isEmpty() ? *stored : QString::fromLatin1(lyrics::defaultServiceAddress);
}

void MediaPlaybackService::loadLyricsIfNeeded(const QString& owner)
{
    const std::optional<MediaPlaybackState> state = ownerState(owner);
    if (!state || state->title.isEmpty() || state->artist.isEmpty())
        return;
    const std::optional<QString> key = trackKey(owner);
    if (!key)
        return;
    const double now = RunLoop::main().now();
    if (const auto existing = lyrics_.get().constFind(*key); existing != lyrics_.get().constEnd()) {
        // Only a lookup that never got an answer is tried again, a few times, minutes apart.
        const auto retry = lyricsRetries_.constFind(*key);
        // Loading and loaded entries stop here, as does an unavailable one without a retry record,
        // meaning the service did answer.
        if (existing->kind != LyricsLoadState::Kind::unavailable || retry == lyricsRetries_.constEnd() || retry->attempts > lyricsRetryLimit
            || now - retry->lastAttempt < lyricsRetryInterval)
            return;
    }
    // Marked as loading before the request goes out, so a repeated call for the same track returns
    // above instead of starting a second lookup.
    Lyrics loading = lyrics_.get();
    loading.insert(*key, LyricsLoadState::loading());
    lyrics_.set(std::move(loading));

    const QUrl address(lyricsServiceAddress());
    // The client is reused until the address in the preferences changes.
    if (!lyricsClient_ || lyricsClient_->serviceAddress() != address)
        lyricsClient_ = std::make_unique<LyricsClient>(address);
    std::weak_ptr<bool> alive = alive_;
    lyricsClient_->lookup(state->title, state->artist, state->album, lyrics::wholeSeconds(state->duration),
        [this, alive, key = *key, now](LyricsClient::Result result) {
            if (!alive.lock())
                return;
            // An answer, even one without lyrics, settles the track and drops its retry record.
            // Silence adds an attempt, and the interval counts from the start of that lookup, as
            // `now` was captured before it.
            if (result.answered || result.content) {
                lyricsRetries_.remove(key);
            } else {
                LyricsRetry& retry = lyricsRetries_[key];
                ++retry.attempts;
                retry.lastAttempt = now;
            }
            // The map is read again because other tracks may have been added while the lookup ran.
            Lyrics done = lyrics_.get();
            done.insert(key, result.content ? LyricsLoadState::loaded(std::move(*result.content)) : LyricsLoadState::unavailable());
            lyrics_.set(std::move(done));
        });
}

} // namespace palvo
