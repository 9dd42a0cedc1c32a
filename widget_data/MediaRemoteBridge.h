#pragma once

#include "foundation/Shared.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/MediaRemoteHelperProcess.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// Transport commands, numbered as the media-remote layer numbers them.
enum class MediaRemoteCommand { play = 0, pause = 1, togglePlayPause = 2, nextTrack = 4, previousTrack = 5, seek = 100 };

// Turns the helper's snapshots into player states and sends commands to the players.
// Main thread only (the helper's output is read on the main thread).
class MediaRemoteBridge {
    PALVO_SHARED_INSTANCE(MediaRemoteBridge)

public:
    ~MediaRemoteBridge();

    // One call per handled snapshot: a player's state (emptied, with `isAvailable` false,
    // when that player reported nothing to show), or nothing when no player plays.
    std::function<void(const std::optional<MediaPlaybackState>&)> onStateChange;

    MediaRemoteHelperProcess& helper() { return helper_; }

    // Whether commands can reach players on this desktop.
    bool canSendRemoteCommands() const { return helper_.hasLaunchConfiguration(); }
    // Sends a command to `player` (the helper's most recent player when empty); `position`
    // in seconds for `seek`. False when no helper runs to take it.
    bool sendRemoteCommand(MediaRemoteCommand command, const QString& player = {}, std::optional<double> position = {});

    void handleSnapshot(const std::optional<MediaRemoteSnapshot>& snapshot);

    // The state a merged payload gives (display name looked up, favourite as last known).
    MediaPlaybackState stateFor(const QString& identifier, const MediaRemotePayload& payload) const;

    static constexpr const char* musicBundleIdentifier = "com.apple.Music";

private:
    MediaRemoteBridge();
    MediaPlaybackState stateFor(const QString& identifier, const MediaRemotePayload& payload, std::optional<QByteArray> artwork) const;
    void queryFavorite(const QString& trackKey);
    QString displayName(const QString& identifier) const;

    MediaRemoteHelperProcess helper_;
    QHash<QString, MediaRemotePayload> lastPayloadByBundleIdentifier_;
    std::optional<QString> lastActiveBundleIdentifier_;
    QHash<QString, bool> favoriteByTrack_;
    mutable QHash<QString, QString> displayNames_;
    QString favoriteQueryRunning_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace media_remote {
// The command line the helper reads.
QByteArray commandLine(MediaRemoteCommand command, const QString& player, std::optional<double> position);
// Strict base64 (no white space, padding as required); absent when not valid.
std::optional<QByteArray> decodeArtwork(const QString& text);
// The favourite mark of the current Music track: the query and the setting script.
QString favoriteQueryScript();
QString setFavoriteScript(bool favorite);
} // namespace media_remote

} // namespace palvo
