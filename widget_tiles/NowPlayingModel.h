#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "widget_data/Lyrics.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// The owner of the built-in now-playing widget: it follows the current player.
inline const QString nowPlayingCurrentPlayerOwner = QStringLiteral("verinalt.Palvo.now-playing");

// What the now-playing widget reads of one player's state. Built from the media
// service's state; fields that service does not report stay at their defaults (a state
// that exists was reported, so it counts as available).
struct NowPlayingState {
    QString bundleIdentifier;
    QString displayName;
    QString title;
    QString artist;
    QString album;
    double currentTime = 0;
    double duration = 0;
    bool isPlaying = false;
    bool isAvailable = true;
    bool supportsFavorite = false;
    bool isFavorite = false;
    std::optional<QByteArray> artworkData;
    QDateTime lastUpdated;

    bool hasNowPlayingContent() const { return !title.isEmpty() || !artist.isEmpty() || artworkData.has_value(); }
    bool operator==(const NowPlayingState&) const = default;
};

namespace now_playing {

// The state the widget of `owner` shows: the current player's for the built-in owner,
// else that player's own (also when it was emptied); none when there is none.
std::optional<NowPlayingState> shownState(const QString& owner);

// The transport commands for the player of `owner`, through the media service.
void previousTrack(const QString& owner);
void playOrPause(const QString& owner);
void nextTrack(const QString& owner);
void setFavorite(bool favorite, const QString& owner);

struct CompactMetrics {
    double contentPadding = 0;
    double contentSpacing = 0;
    double controlSpacing = 0;
    double textSpacing = 0;
    double controlTrailingPadding = 0;
    double artworkSize = 0;
    double artworkCornerRadius = 0;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
    double controlButtonSize = 0;
    double controlIconSize = 0;
    double hoverIconSize = 0;
};
CompactMetrics compactMetrics(Size size, TileSpan span, double cornerRadius);

struct ExpandedLayoutMetrics {
    double contentPadding = 0;
    double contentGap = 0;
    double sectionSpacing = 0;
    double titleStackSpacing = 0;
    double artworkSize = 0;
    double artworkCornerRadius = 0;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
    double progressBarHeight = 0;
    double progressLabelSpacing = 0;
    double timestampFontSize = 0;
    double controlClusterSpacing = 0;
    double primaryControlButtonSize = 0;
    double primaryControlIconSize = 0;
    double controlButtonSize = 0;
    double controlIconSize = 0;
};
ExpandedLayoutMetrics expandedMetrics(Size size);

// 0.2126 R + 0.7152 G + 0.0722 B of the components as they are.
double relativeLuminance(const QColor& color);
// The mean colour of the whole image, with the darkening of a pressed control.
std::optional<QColor> averageColor(const QImage& image);
// The widget's background: the artwork's mean colour, else the window background
// darkened by 18 %.
QColor tintColor(const std::optional<NowPlayingState>& state);
QColor windowBackgroundColor();
// A tint lighter than 0.62 takes dark texts and glyphs; 0.62 itself still takes light ones.
inline bool isLightTint(double luminance) { return luminance > 0.62; }
QColor primaryForegroundColor(const QColor& tint);
QColor secondaryForegroundColor(const QColor& tint);
// The artwork the widget draws: present only for an available state with content.
std::optional<QImage> artwork(const std::optional<NowPlayingState>& state);

struct Texts {
    QString playerName;
    QString displayTitle;
    QString displaySubtitle;
    QString compactTitle;
    QString expandedSubtitle;
};
// `installedName`: the display name of the installed application of the owner, empty
// when none (always empty for the built-in owner).
Texts texts(const std::optional<NowPlayingState>& state, const QString& installedName);
// The display name of the installed application `owner` names.
QString installedApplicationName(const QString& owner);

// "0:05", "59:59", "1:02:03"; "0:00" for a number that is not finite.
QString formatTime(double seconds);

// Where playback stands now, from the last report: the reported time plus the time
// since while playing a track with a length, within 0 and the length.
double estimatedPosition(const std::optional<NowPlayingState>& state, const QDateTime& now);

struct Progress {
    double elapsed = 0;
    double length = 0;
    double fraction = 0;
    double remaining = 0;
    QString elapsedText;
    QString trailingText; // "-" and the remaining time, or the elapsed time without a length
};
Progress progress(const std::optional<NowPlayingState>& state, const QDateTime& now);

} // namespace now_playing

// The lyrics types are the lyrics service's own.
using LyricsLine = SyncedLyricsLine;

namespace karaoke {
// The index of the last line whose time is at most `position` + 0.05 s; 0 before the
// first line or without lines.
int activeLineIndex(const QList<LyricsLine>& lines, double position);
// 1, 0.7, 0.5, 0.35 by the distance from the active line, 0.22 from 4 on.
double lineOpacity(int index, int activeIndex);
} // namespace karaoke

// The lyrics the now-playing widget shows, by track key. The media service's lyrics
// look-up feeds `store`; the widget asks `loadLyricsIfNeeded` when it shows a track.
// Main thread only.
class NowPlayingLyrics {
    PALVO_SHARED_INSTANCE(NowPlayingLyrics)

public:
    virtual ~NowPlayingLyrics();

    // Bumped on every change of the stored lyrics.
    const Published<int>& revision() const { return revision_; }

    // Title and artist both known for the owner's player.
    virtual bool canLoadLyrics(const QString& owner) const;
    // The player, title, artist and album joined with "|"; none without content.
    virtual std::optional<QString> trackKey(const QString& owner) const;
    virtual void loadLyricsIfNeeded(const QString& owner);
    virtual std::optional<LyricsLoadState> lyrics(const QString& trackKey) const;

    void store(const QString& trackKey, LyricsLoadState state);

protected:
    NowPlayingLyrics();

private:
    QHash<QString, LyricsLoadState> lyrics_;
    Published<int> revision_ { 0 };
    Cancellable serviceLyrics_;
};

} // namespace palvo
