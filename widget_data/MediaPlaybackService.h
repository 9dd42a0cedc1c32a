#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace palvo {

// The now-playing state of one player application.
struct MediaPlaybackState {
    QString bundleIdentifier;
    QString displayName;
    QString title;
    QString artist;
    std::optional<QByteArray> artworkData;
    QDateTime lastUpdated;

    // A title, an artist or artwork.
    bool hasNowPlayingContent() const { return !title.isEmpty() || !artist.isEmpty() || artworkData.has_value(); }

    bool operator==(const MediaPlaybackState&) const = default;
};

// The now-playing states of the player applications, by bundle identifier. Nothing
// reads the players yet, so the states stay empty until a reader publishes them.
// Main thread only.
class MediaPlaybackService {
    PALVO_SHARED_INSTANCE(MediaPlaybackService)

public:
    using States = QHash<QString, MediaPlaybackState>;

    // Every assignment reaches the subscribers; a new subscriber first gets the current states.
    const Published<States>& statesByBundleIdentifier() const { return states_; }

    // The current player: of the states with now-playing content, the one updated last
    // (the first met wins a tie); none when no state has content.
    std::optional<MediaPlaybackState> currentState() const;

    // Publishes new states (the players' readers' one write).
    void publishStates(States states) { states_.set(std::move(states)); }

private:
    MediaPlaybackService() = default;

    Published<States> states_;
};

} // namespace palvo
