#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "widget_data/Lyrics.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace palvo {

class MediaRemoteBridge;
enum class MediaRemoteCommand;

// The now-playing state of one player application.
struct MediaPlaybackState {
    // Every field has its default, so a state can be written with only the fields it needs.
    QString bundleIdentifier = {};
    QString displayName = {};
    QString title = {};
    QString artist = {};
    std::optional<QByteArray> artworkData = {};
    QDateTime lastUpdated = {};
    QString album = {};
    double currentTime = 0; // seconds, as last reported
    double duration = 0; // seconds
    bool isPlaying = false;
    bool isAvailable = true; // false once the state was emptied
    bool supportsFavorite = false;
    bool isFavorite = false;

    // A title, an artist or artwork.
    bool hasNowPlayingContent() const { return !title.isEmpty() || !artist.isEmpty() || artworkData.has_value(); }

    bool operator==(const MediaPlaybackState&) const = default;
};

// What every media player plays, the current player, transport commands and the synced
// lyrics of tracks. The states come from the now-playing helper through the bridge; the
// helper runs from the service's creation on. Main thread only.
class MediaPlaybackService {
    PALVO_SHARED_INSTANCE(MediaPlaybackService)

public:
    using States = QHash<QString, MediaPlaybackState>;
    using Lyrics = QHash<QString, LyricsLoadState>;

    // The owner identifier that stands for whichever player is current.
    static constexpr const char* currentPlayerOwner = "verinalt.Palvo.now-playing";
    // The pause between a command and the check that the helper still runs.
    static constexpr double commandSettleSeconds = 0.12;
    // A lookup that got no answer at all is tried again, this many times, this far apart.
    static constexpr int lyricsRetryLimit = 3;
    static constexpr double lyricsRetryInterval = 120.0;

    ~MediaPlaybackService();

    // Every assignment reaches the subscribers; a new subscriber first gets the current states.
    const Published<States>& statesByBundleIdentifier() const { return states_; }
    const Published<Lyrics>& lyricsByTrackKey() const { return lyrics_; }

    // The current player: of the states with now-playing content, the one updated last
    // (the first met wins a tie); none when no state has content.
    std::optional<MediaPlaybackState> currentState() const;

    // The player an owner identifier names: the current one for `currentPlayerOwner`,
    // the owner itself for any other non-empty text, none for the empty text.
    std::optional<QString> playerBundleIdentifier(const QString& owner) const;
    std::optional<MediaPlaybackState> ownerState(const QString& owner) const;

    void togglePlayPause(const QString& owner);
    void playOrPause(const QString& owner);
    void nextTrack(const QString& owner);
    void previousTrack(const QString& owner);
    // Moves the owner's player to `seconds` into the track.
    void seek(const QString& owner, double seconds);
    void setFavorite(bool favorite, const QString& owner);

    // Lyrics.
    bool canLoadLyrics(const QString& owner) const;
    std::optional<QString> trackKey(const QString& owner) const;
    void loadLyricsIfNeeded(const QString& owner);

    // Publishes new states (the bridge's reports and tests).
    void publishStates(States states) { states_.set(std::move(states)); }
    // Applies one report of the bridge: a player's state, or nothing (every state emptied).
    void applyReport(const std::optional<MediaPlaybackState>& state);

private:
    MediaPlaybackService();

    void sendAndSettle(MediaRemoteCommand command, const QString& player, std::optional<double> position = {});
    void settleThenStartHelper();
    QString lyricsServiceAddress() const;

    struct LyricsRetry {
        int attempts = 0;
        double lastAttempt = 0; // run-loop seconds
    };

    Published<States> states_;
    Published<Lyrics> lyrics_;
    MediaRemoteBridge* mediaRemote_ = nullptr;
    std::unique_ptr<LyricsClient> lyricsClient_;
    QHash<QString, LyricsRetry> lyricsRetries_;
    std::map<quint64, Cancellable> settleWaits_;
    quint64 nextWait_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo
