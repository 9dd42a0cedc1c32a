/*
 * Turns the media service's reports into what the now-playing widgets draw, and sends their
 * commands back. shownState() picks the player for an owner and copies its state into a
 * NowPlayingState; the text, colour and progress functions work from such a copy, the metrics from
 * sizes alone. Decoded covers and their tint are cached for the last cover. NowPlayingLyrics joins
 * the lyrics stored in it with the service's table and raises a revision number so that watchers
 * read again.
 */
#include "widget_tiles/NowPlayingModel.h"

#include "foundation/RunLoop.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "tiles/TileNeighbours.h"
#include "widget_data/MediaPlaybackService.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// The upper bound is applied last, so it wins should the bounds ever cross.
double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

// The media service's state reports more as its readers learn more; each field is
// taken when the state has it.
template <class S>
NowPlayingState convert(const S& s)
{
    NowPlayingState state;
    state.bundleIdentifier = s.bundleIdentifier;
    state.displayName = s.displayName;
    state.title = s.title;
    state.artist = s.artist;
    state.artworkData = s.artworkData;
    state.lastUpdated = s.lastUpdated;
    // The test depends on the template parameter, so a state type without the member drops the
    // assignment instead of failing to compile, and the default stays.
    if constexpr (requires { s.album; })
        state.album = s.album;
    if constexpr (requires { s.currentTime; })
        state.currentTime = s.currentTime;
    if constexpr (requires { s.duration; })
        state.duration = s.duration;
    if constexpr (requires { s.isPlaying; })
        state.isPlaying = s.isPlaying;
    if constexpr (requires { s.isAvailable; })
        state.isAvailable = s.isAvailable;
    if constexpr (requires { s.supportsFavorite; })
        state.supportsFavorite = s.supportsFavorite;
    if constexpr (requires { s.isFavorite; })
        state.isFavorite = s.isFavorite;
    return state;
}

// The service's type is a template parameter so that the requires test can discard the call when
// there is no such command; the request then does nothing.
template <class M>
void sendPrevious(M& media, const QString& owner)
{
    if constexpr (requires { media.previousTrack(owner); })
        media.previousTrack(owner);
}

template <class M>
void sendNext(M& media, const QString& owner)
{
    if constexpr (requires { media.nextTrack(owner); })
        media.nextTrack(owner);
}

template <class M>
void sendPlayOrPause(M& media, const QString& owner)
{
    // Unlike the other commands this one has a substitute: without a matching service method the
    // toggle goes through the tile actions.
    if constexpr (requires { media.playOrPause(owner); })
        media.playOrPause(owner);
    else
        TileActions::shared().togglePlayPause(owner);
}

template <class M>
void sendFavorite(M& media, bool favorite, const QString& owner)
{
    if constexpr (requires { media.setFavorite(favorite, owner); })
        media.setFavorite(favorite, owner);
}

template <class M>
void askLyrics(M& media, const QString& owner)
{
    if constexpr (requires { media.loadLyricsIfNeeded(owner); })
        media.loadLyricsIfNeeded(owner);
}

} // namespace

namespace now_playing {

std::optional<NowPlayingState> shownState(const QString& owner)
{
    MediaPlaybackService& media = MediaPlaybackService::shared();
    // The built-in owner stands for whichever player is current, so it is answered before the
    // table of single players is searched.
    if (owner == nowPlayingCurrentPlayerOwner) {
        if (auto current = media.currentState())
            return convert(*current);
        return std::nullopt;
    }
    const auto& states = media.statesByBundleIdentifier().get();
    const auto found = states.constFind(owner);
    if (found == states.cend())
        return std::nullopt;
    return convert(*found);
}

// Each command runs on a later turn of the main queue, so a click never waits for it.
void previousTrack(const QString& owner)
{
    // The owner is captured by value, because the caller's string may be gone when the call runs.
    postToMain([owner] { sendPrevious(MediaPlaybackService::shared(), owner); });
}

void playOrPause(const QString& owner)
{
    postToMain([owner] { sendPlayOrPause(MediaPlaybackService::shared(), owner); });
}

void nextTrack(const QString& owner)
{
    postToMain([owner] { sendNext(MediaPlaybackService::shared(), owner); });
}

void setFavorite(bool favorite, const QString& owner)
{
    postToMain([favorite, owner] { sendFavorite(MediaPlaybackService::shared(), favorite, owner); });
}

CompactMetrics compactMetrics(Size size, TileSpan span, double cornerRadius)
{
    // At least 1 on each side, so a widget not laid out yet still gets small positive base sizes.
    const double w = std::max(size.width, 1.0);
    const double h = std::max(size.height, 1.0);
    const double m = std::min(w, h);
    CompactMetrics c;
    c.contentPadding = 0.12 * m;
    c.contentSpacing = 0.10 * m;
    c.controlSpacing = 0.08 * m;
    c.textSpacing = 0.05 * m;
    c.controlTrailingPadding = 0.05 * m;
    const double k = span == TileSpan::two ? 0.34 : 0.24;
    // The cover takes a share of the width but never more than the height inside the padding. For
    // 200 x 60 and span two the padding is 7.2, so min(68, 45.6) gives 45.6.
    c.artworkSize = std::min(k * w, std::max(h - 2 * c.contentPadding, 0.0));
    // The outer radius less the padding keeps the two curves parallel; half the cover's size, a
    // full circle, is the most it can be.
    c.artworkCornerRadius = std::min(std::max(cornerRadius - c.contentPadding, 0.0), 0.5 * c.artworkSize);
    c.titleFontSize = std::min(16.0, 0.18 * m);
    c.subtitleFontSize = std::min(13.0, 0.14 * m);
    c.controlButtonSize = std::min(std::max(h - 2 * c.contentPadding, 0.0), 0.24 * m);
    c.controlIconSize = 0.72 * c.controlButtonSize;
    c.hoverIconSize = 0.42 * m;
    return c;
}

ExpandedLayoutMetrics expandedMetrics(Size size)
{
    const double w = std::max(size.width, 1.0);
    const double h = std::max(size.height, 1.0);
    const double s = std::min(w, h);
    ExpandedLayoutMetrics e;
    // Sizes follow the shorter side within fixed bounds. For 400 x 300 that side is 300: the
    // padding is 21, the title 21 and the primary button 48.
    e.contentPadding = clamp(0.07 * s, 12, 22);
    e.contentGap = clamp(0.05 * s, 12, 22);
    e.sectionSpacing = clamp(0.04 * s, 8, 16);
    e.titleStackSpacing = clamp(0.012 * s, 2, 6);
    // The cover is sized by the height alone: a height of 300 with padding 21 gives 258, whose 8 %
    // radius of 20.64 is then held at 18.
    e.artworkSize = std::max(h - 2 * e.contentPadding, 0.0);
    e.artworkCornerRadius = clamp(0.08 * e.artworkSize, 8, 18);
    e.titleFontSize = clamp(0.07 * s, 14, 22);
    e.subtitleFontSize = clamp(0.05 * s, 11, 16);
    e.progressBarHeight = clamp(0.018 * s, 4, 7);
    e.progressLabelSpacing = clamp(0.012 * s, 3, 6);
    e.timestampFontSize = clamp(0.04 * s, 10, 13);
    e.controlClusterSpacing = clamp(0.04 * s, 10, 18);
    e.primaryControlButtonSize = clamp(0.16 * s, 36, 60);
    e.primaryControlIconSize = 0.5 * e.primaryControlButtonSize;
    e.controlButtonSize = clamp(0.12 * s, 28, 46);
    e.controlIconSize = 0.5 * e.controlButtonSize;
    return e;
}

double relativeLuminance(const QColor& color)
{
    // Colours given in another model, such as HSV, are converted before their components are
    // weighted; an invalid colour counts as black and so gets light texts.
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return 0;
    return 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF();
}

std::optional<QColor> averageColor(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // The mean over the whole image; a large cover is reduced first by area averaging,
    // which keeps the mean.
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // Above 16384 pixels the cover is squeezed to a square; the lost proportions do not matter,
    // since only the mean is read.
    if (pixels.width() * pixels.height() > 128 * 128)
        pixels = pixels.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double r = 0, g = 0, b = 0;
    // Not zero, because empty images have returned above, so the divisions below are defined.
    const qsizetype count = qsizetype(pixels.width()) * pixels.height();
    for (int y = 0; y < pixels.height(); ++y) {
        // Format_RGB32 holds one QRgb per pixel, which is what makes this cast valid; rows are
        // fetched singly because each has its own start address.
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
        }
    }
    // 8-bit components, as a one-pixel render gives them.
    const QColor mean(int(std::lround(r / count)), int(std::lround(g / count)), int(std::lround(b / count)));
    // A pressed control's look: a little darker.
    return QColor::fromRgbF(mean.redF() * 0.9f, mean.greenF() * 0.9f, mean.blueF() * 0.9f);
}

QColor windowBackgroundColor() { return QColor(50, 50, 52); }

std::optional<QImage> artwork(const std::optional<NowPlayingState>& state)
{
    if (!state || !state->isAvailable || !state->hasNowPlayingContent() || !state->artworkData)
        return std::nullopt;
    // Decoded once per cover: the widget asks on every redraw.
    static QByteArray lastDigest;
    // One entry serves all callers and has no lock, so calls belong on one thread, and a different
    // cover replaces the entry.
    static QImage lastImage;
    const QByteArray digest = QCryptographicHash::hash(*state->artworkData, QCryptographicHash::Sha1);
    // The first call always decodes, since a SHA-1 digest is never empty. A cover that cannot be
    // decoded is remembered as a null image and is not tried again until the data changes.
    if (digest != lastDigest) {
        lastImage = QImage::fromData(*state->artworkData);
        lastDigest = digest;
    }
    if (lastImage.isNull())
        return std::nullopt;
    return lastImage;
}

QColor tintColor(const std::optional<NowPlayingState>& state)
{
    // An image here implies that the state and its artwork data exist, which the hash below relies
    // on.
    if (const std::optional<QImage> image = artwork(state)) {
        static QByteArray lastKey;
        static std::optional<QColor> lastColor;
        const QByteArray key = QCryptographicHash::hash(*state->artworkData, QCryptographicHash::Sha1);
        // The mean is computed only when the cover's digest changes; averaging the pixels on every
        // update would be wasted work.
        if (key != lastKey) {
            lastColor = averageColor(*image);
            lastKey = key;
        }
        if (lastColor)
            return *lastColor;
    }
    // 50, 50, 52 scaled by 0.82 is about 41, 41, 43, a luminance near 0.16, so this fallback takes
    // light texts.
    const QColor window = windowBackgroundColor();
    return QColor::fromRgbF(window.redF() * 0.82f, window.greenF() * 0.82f, window.blueF() * 0.82f);
}

QColor primaryForegroundColor(const QColor& tint)
{
    // Black or white with partial opacity lets some of the tint show through; the secondary colour
    // uses the same test with less opacity, so both flip at the same tint.
    return isLightTint(relativeLuminance(tint)) ? QColor::fromRgbF(0, 0, 0, 0.82f) : QColor::fromRgbF(1, 1, 1, 0.96f);
}

QColor secondaryForegroundColor(const QColor& tint)
{
    return isLightTint(relativeLuminance(tint)) ? QColor::fromRgbF(0, 0, 0, 0.56f) : QColor::fromRgbF(1, 1, 1, 0.72f);
}

Texts texts(const std::optional<NowPlayingState>& state, const QString& installedName)
{
    Texts t;
    // A state's name is taken even when it is empty; the installed name counts only without a
    // state.
    t.playerName = state ? state->displayName : installedName;
    const bool content = state && state->hasNowPlayingContent();
    if (content) {
        // With content, each missing part is replaced by the player's name: title "Song" without
        // an artist from player "Music" shows "Song" over "Music".
        t.displayTitle = state->title.isEmpty() ? t.playerName : state->title;
        t.displaySubtitle = state->artist.isEmpty() ? t.playerName : state->artist;
    } else {
        t.displayTitle = QStringLiteral("Not Playing");
        t.displaySubtitle = t.playerName;
    }
    // The compact title differs from the display title: a state that is unavailable or has no
    // content shows its own title, possibly empty, and "Not Playing" is kept for no state at all.
    if (!state)
        t.compactTitle = QStringLiteral("Not Playing");
    else if (state->isAvailable && content)
        t.compactTitle = t.displayTitle;
    else
        t.compactTitle = state->title;
    QStringList parts;
    if (!t.displaySubtitle.isEmpty())
        parts << t.displaySubtitle;
    if (state && !state->album.isEmpty())
        parts << state->album;
    t.expandedSubtitle = parts.isEmpty() ? t.playerName : parts.join(QStringLiteral(" \u2022 "));
    return t;
}

QString installedApplicationName(const QString& owner)
{
    // The built-in owner names no application, so the workspace is not asked about it.
    if (owner.isEmpty() || owner == nowPlayingCurrentPlayerOwner)
        return {};
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return {};
    const std::optional<QUrl> url = workspace->urlForApplication(owner);
    return url ? displayNameAtPath(url->path()) : QString();
}

QString formatTime(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    // Rounded half away from zero; beyond what a 64-bit count holds the largest is shown.
    const double rounded = std::round(seconds);
    // Just under the largest 64-bit value, about 9.22e18; converting a larger double to qint64
    // would be undefined.
    const double limit = 9.2e18;
    const qint64 t = static_cast<qint64>(clamp(rounded, -limit, limit));
    // Rounding came before the split, so seconds never read 60: 59.6 gives "1:00" and 3599.5 gives
    // "1:00:00".
    if (t < 3600)
        return QString::asprintf("%lld:%02lld", static_cast<long long>(t / 60), static_cast<long long>(t % 60));
    return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(t / 3600), static_cast<long long>((t / 60) % 60),
        static_cast<long long>(t % 60));
}

double estimatedPosition(const std::optional<NowPlayingState>& state, const QDateTime& now)
{
    if (!state)
        return 0;
    double p = state->currentTime;
    // A report of 30 s made 5 s ago gives 35 while playing and stays 30 while paused. If the clock
    // was set back the difference is negative, and the lower bound below stops it at 0.
    if (state->isPlaying && state->duration > 0 && state->lastUpdated.isValid())
        p += state->lastUpdated.msecsTo(now) / 1000.0;
    return std::min(std::max(p, 0.0), state->duration);
}

Progress progress(const std::optional<NowPlayingState>& state, const QDateTime& now)
{
    Progress p;
    if (state) {
        p.elapsed = estimatedPosition(state, now);
        p.length = std::max(state->duration, 0.0);
    }
    // The test for a length avoids a division by zero. For 35 s of 180 s the fraction is about
    // 0.19, and the texts are "0:35" and "-2:25".
    p.fraction = p.length > 0 ? clamp(p.elapsed / p.length, 0, 1) : 0;
    p.remaining = std::max(p.length - p.elapsed, 0.0);
    p.elapsedText = formatTime(p.elapsed);
    p.trailingText = p.length > 0 ? QStringLiteral("-") + formatTime(p.remaining) : p.elapsedText;
    return p;
}

} // namespace now_playing

namespace karaoke {

int activeLineIndex(const QList<LyricsLine>& lines, double position)
{
    // The small lead lights a line up to 50 ms early: with lines at 0, 4 and 8 s, position 3.96
    // already gives index 1.
    const double t = position + 0.05;
    if (lines.isEmpty() || lines.first().time > t)
        return 0;
    int index = 0;
    for (int i = 1; i < lines.size(); ++i) {
        // Stopping at the first later line requires the lines to be in ascending order of time;
        // among lines with equal times the last one wins.
        if (lines[i].time > t)
            break;
        index = i;
    }
    return index;
}

double lineOpacity(int index, int activeIndex)
{
    // The distance has no sign, so sung lines and coming lines fade alike.
    switch (std::abs(index - activeIndex)) {
    case 0:
        return 1.0;
    case 1:
        return 0.7;
    case 2:
        return 0.5;
    case 3:
        return 0.35;
    default:
        return 0.22;
    }
}

} // namespace karaoke

NowPlayingLyrics::~NowPlayingLyrics() = default;

bool NowPlayingLyrics::canLoadLyrics(const QString& owner) const
{
    const std::optional<NowPlayingState> state = now_playing::shownState(owner);
    // Stricter than trackKey(), which accepts a cover or a title alone: such a track has a key but
    // is not ready for a look-up.
    return state && !state->title.isEmpty() && !state->artist.isEmpty();
}

std::optional<QString> NowPlayingLyrics::trackKey(const QString& owner) const
{
    const std::optional<NowPlayingState> state = now_playing::shownState(owner);
    if (!state || !state->hasNowPlayingContent())
        return std::nullopt;
    // lyrics() also searches the service's table with this string, so the parts and their order
    // must match that table's keys. Empty parts keep their place, as in "player|Title||".
    return QStringList { state->bundleIdentifier, state->title, state->artist, state->album }.join(u'|');
}

NowPlayingLyrics::NowPlayingLyrics()
{
    // The media service looks lyrics up; every answer it keeps is news to the widgets
    // (told on a later turn, once the answer is stored).
    serviceLyrics_ = MediaPlaybackService::shared().lyricsByTrackKey().publisher().receiveOnMain().sink([this](const MediaPlaybackService::Lyrics&) {
        // The number itself means nothing; it only has to differ from the last one so that
        // watchers read the lyrics again.
        revision_.set(revision_.get() + 1);
    });
}

void NowPlayingLyrics::loadLyricsIfNeeded(const QString& owner) { askLyrics(MediaPlaybackService::shared(), owner); }

std::optional<LyricsLoadState> NowPlayingLyrics::lyrics(const QString& trackKey) const
{
    // Lyrics put in through store() take precedence over the service's answer for the same track.
    // No value at the end means that neither has an entry yet, which differs from a stored
    // "unavailable".
    if (const auto found = lyrics_.constFind(trackKey); found != lyrics_.cend())
        return *found;
    const MediaPlaybackService::Lyrics& looked = MediaPlaybackService::shared().lyricsByTrackKey().get();
    if (const auto found = looked.constFind(trackKey); found != looked.cend())
        return *found;
    return std::nullopt;
}

void NowPlayingLyrics::store(const QString& trackKey, LyricsLoadState state)
{
    // Inserted before the revision is raised, so a watcher told by it finds the new entry; an
    // earlier entry for the key is replaced.
    lyrics_.insert(trackKey, std::move(state));
    revision_.set(revision_.get() + 1);
}

} // namespace palvo
