/*
 * Covers the now-playing tile from its pure functions up to its view models. The first tests feed
 * hand-built values to the size, text, colour, time and karaoke functions and compare the results
 * with tables. The fixture tests push player states through the shared playback service, let the
 * run loop settle, then read what the view models expose. Reports are stamped from the run loop's
 * wall clock, so playback moves on when a test calls advance. Lyrics take a separate path, through
 * a shared store keyed by track.
 */
#include "tests/support/TestWorld.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_tiles/KaraokeLyricsViewModel.h"
#include "widget_tiles/NowPlayingModel.h"
#include "widget_tiles/NowPlayingWidgetTileViewModel.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Builds a report as a player would send it. The display name is the part of the identifier after
// its last dot, so "com.example.radio" shows as "radio".
MediaPlaybackState player(const QString& id, const QString& title, const QString& artist, double secondsAgo = 0)
{
    MediaPlaybackState state;
    state.bundleIdentifier = id;
    state.displayName = id.section(u'.', -1);
    state.title = title;
    state.artist = artist;
    // A positive age puts the report in the past: 10 seconds ago becomes -10000 ms. The age
    // decides which of several players counts as the current one.
    state.lastUpdated = runLoop().wallClock().addMSecs(qint64(-secondsAgo * 1000));
    return state;
}

// Encodes a flat 8 by 8 picture. PNG is lossless, so the mean colour of the decoded image is the
// colour passed in, and a tint can be computed by hand from it.
QByteArray png(const QColor& color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes to an open device, so the buffer has to be opened for writing first.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(NowPlayingMetrics, CompactSizesPerSpan)
{
    // The rows fit a padding of 0.12 of the height. At 130 x 60 the artwork could be 60 - 2 * 7.2
    // = 45.6 high, but 0.34 of the width, 44.2, is smaller and wins. The artwork's radius is the
    // tile's less the padding, never below zero: 12 - 7.2 = 4.8, while 6 - 7.2 gives 0. The title
    // is 0.18 of the height up to 16, which the 100 point row reaches.
    struct Case {
        Size size;
        TileSpan span;
        double cornerRadius;
        double artwork;
        double artworkRadius;
        double button;
        double title;
    };
    const Case cases[] = {
        { { 60, 60 }, TileSpan::one, 12, 14.4, 4.8, 14.4, 10.8 },
        { { 130, 60 }, TileSpan::two, 12, 44.2, 4.8, 14.4, 10.8 },
        { { 200, 60 }, TileSpan::three, 6, 45.6, 0, 14.4, 10.8 },
        { { 400, 100 }, TileSpan::four, 20, 76, 8, 24, 16 },
        // A size of nothing computes as one point: every size positive or zero.
        { { 0, -5 }, TileSpan::one, 0, 0.24, 0, 0.24, 0.18 },
    };
    for (const Case& c : cases) {
        const now_playing::CompactMetrics m = now_playing::compactMetrics(c.size, c.span, c.cornerRadius);
        EXPECT_NEAR(m.artworkSize, c.artwork, 1e-9) << c.size.width;
        EXPECT_NEAR(m.artworkCornerRadius, c.artworkRadius, 1e-9) << c.size.width;
        EXPECT_NEAR(m.controlButtonSize, c.button, 1e-9) << c.size.width;
        EXPECT_NEAR(m.titleFontSize, c.title, 1e-9) << c.size.width;
        EXPECT_NEAR(m.controlIconSize, 0.72 * c.button, 1e-9);
    }
}

TEST(NowPlayingMetrics, ExpandedSizesAreClamped)
{
    // The artwork fills the height between the paddings: 160 - 2 * 12 = 136.
    const now_playing::ExpandedLayoutMetrics small = now_playing::expandedMetrics({ 400, 160 });
    EXPECT_DOUBLE_EQ(small.contentPadding, 12);
    EXPECT_DOUBLE_EQ(small.artworkSize, 136);
    EXPECT_DOUBLE_EQ(small.titleFontSize, 14);
    EXPECT_DOUBLE_EQ(small.primaryControlButtonSize, 36);
    const now_playing::ExpandedLayoutMetrics large = now_playing::expandedMetrics({ 1000, 1000 });
    EXPECT_DOUBLE_EQ(large.contentPadding, 22);
    EXPECT_DOUBLE_EQ(large.primaryControlButtonSize, 60);
    EXPECT_DOUBLE_EQ(large.controlIconSize, 23);
}

TEST(NowPlayingTexts, ByState)
{
    // An emptied state is still a state: its compact title is blank, whereas having no state at
    // all gives "Not Playing". The display name still fills the subtitle.
    NowPlayingState emptied;
    emptied.displayName = "Music";
    emptied.isAvailable = false;
    NowPlayingState titleOnly;
    titleOnly.displayName = "Music";
    titleOnly.title = "Song";
    NowPlayingState full = titleOnly;
    full.artist = "Artist";
    full.album = "Album";
    struct Case {
        const char* name;
        std::optional<NowPlayingState> state;
        // Name of the installed application, used for the subtitle when there is no state to take
        // a display name from.
        QString installed;
        QString compactTitle;
        QString subtitle;
        QString expandedSubtitle;
    };
    const Case cases[] = {
        { "no player", std::nullopt, "", "Not Playing", "", "" },
        { "a known but silent application", std::nullopt, "Radio", "Not Playing", "Radio", "Radio" },
        { "emptied by the service", emptied, "", "", "Music", "Music" },
        { "title without artist", titleOnly, "", "Song", "Music", "Music" },
        { "artist and album", full, "", "Song", "Artist", "Artist \u2022 Album" },
    };
    for (const Case& c : cases) {
        const now_playing::Texts t = now_playing::texts(c.state, c.installed);
        EXPECT_EQ(t.compactTitle, c.compactTitle) << c.name;
        EXPECT_EQ(t.displaySubtitle, c.subtitle) << c.name;
        EXPECT_EQ(t.expandedSubtitle, c.expandedSubtitle) << c.name;
    }
}

TEST(NowPlayingColours, LuminanceDecidesTheForeground)
{
    // 0.62 exactly stays white: the threshold is strict.
    EXPECT_FALSE(now_playing::isLightTint(0.62));
    EXPECT_TRUE(now_playing::isLightTint(0.6201));
    // The tolerance is needed because QColor stores its components as 16-bit integers, so a value
    // does not come back exactly.
    EXPECT_NEAR(now_playing::relativeLuminance(QColor::fromRgbF(1, 0, 0)), 0.2126, 1e-4);
    EXPECT_NEAR(now_playing::relativeLuminance(QColor::fromRgbF(0, 1, 0)), 0.7152, 1e-4);
    // Grey 0.61 lies on the dark side of the threshold and gets near-white text; grey 0.9 lies on
    // the light side and gets translucent black, fainter still for the secondary text.
    EXPECT_EQ(now_playing::primaryForegroundColor(QColor::fromRgbF(0.61f, 0.61f, 0.61f)), QColor::fromRgbF(1, 1, 1, 0.96f));
    EXPECT_EQ(now_playing::primaryForegroundColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f)), QColor::fromRgbF(0, 0, 0, 0.82f));
    EXPECT_EQ(now_playing::secondaryForegroundColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f)), QColor::fromRgbF(0, 0, 0, 0.56f));
}

TEST(NowPlayingColours, TintIsTheArtworksMeanOrTheDarkenedWindowColour)
{
    NowPlayingState state;
    state.title = "Song";
    state.artworkData = png(QColor(200, 100, 50));
    const QColor tint = now_playing::tintColor(state);
    // The mean is darkened by 0.9, so red 200 becomes 200 / 255 * 0.9, about 0.706.
    EXPECT_NEAR(tint.redF(), 200 / 255.0 * 0.9, 0.01);
    EXPECT_NEAR(tint.greenF(), 100 / 255.0 * 0.9, 0.01);
    // Bytes that make no image, or an emptied state, fall back.
    const QColor window = now_playing::windowBackgroundColor();
    // The fallback is the window colour at 0.82 per channel. It is built with the same float
    // arithmetic because the comparisons below are exact.
    const QColor fallback = QColor::fromRgbF(window.redF() * 0.82f, window.greenF() * 0.82f, window.blueF() * 0.82f);
    state.artworkData = QByteArray("not an image");
    EXPECT_EQ(now_playing::tintColor(state), fallback);
    // The picture is valid this time, so it is the unavailable state alone that rejects it, for
    // the tint as well as for the artwork itself.
    state.artworkData = png(Qt::white);
    state.isAvailable = false;
    EXPECT_EQ(now_playing::tintColor(state), fallback);
    EXPECT_FALSE(now_playing::artwork(state));
}

TEST(NowPlayingTime, FormatTime)
{
    // Seconds are rounded before they are split into fields, so 59.5 carries into "1:00" and
    // 3599.5 into the hour form "1:00:00". NaN and infinity read as zero. The null text marks a
    // value too large to have a fixed expectation; it must merely give some text.
    const std::pair<double, const char*> cases[] = { { 5, "0:05" }, { 187, "3:07" }, { 59.5, "1:00" }, { 3599.4, "59:59" },
        { 3599.5, "1:00:00" }, { 3723, "1:02:03" }, { std::nan(""), "0:00" }, { INFINITY, "0:00" }, { 1e300, nullptr } };
    for (const auto& [seconds, text] : cases) {
        if (text)
            EXPECT_EQ(now_playing::formatTime(seconds), QString::fromLatin1(text)) << seconds;
        else
            EXPECT_FALSE(now_playing::formatTime(seconds).isEmpty());
    }
}

TEST(NowPlayingTime, ProgressFromTheLastReport)
{
    const QDateTime now = runLoop().wallClock();
    NowPlayingState state;
    state.title = "Song";
    state.currentTime = 10;
    state.duration = 200;
    state.isPlaying = true;
    // While playing, the position is the reported time plus the report's age: 10 + 3.4 = 13.4,
    // shown as 0:13. The remainder, 186.6, is rounded on its own to 187, shown as -3:07, so the
    // two texts need not add up to the length.
    state.lastUpdated = now.addMSecs(-3400);
    now_playing::Progress p = now_playing::progress(state, now);
    EXPECT_EQ(p.elapsedText, "0:13");
    EXPECT_EQ(p.trailingText, "-3:07");
    EXPECT_EQ(now_playing::progress(state, now.addSecs(1)).elapsedText, "0:14");
    // Paused: the reported time, however old.
    state.isPlaying = false;
    EXPECT_EQ(now_playing::progress(state, now.addSecs(100)).elapsedText, "0:10");
    // A stale report past the end.
    state.currentTime = 250;
    p = now_playing::progress(state, now);
    EXPECT_EQ(p.elapsedText, "3:20");
    EXPECT_EQ(p.trailingText, "-0:00");
    EXPECT_DOUBLE_EQ(p.fraction, 1);
    // No length: an empty bar and the elapsed time twice.
    state.duration = 0;
    state.isPlaying = true;
    p = now_playing::progress(state, now);
    EXPECT_EQ(p.elapsedText, "0:00");
    EXPECT_EQ(p.trailingText, "0:00");
    EXPECT_DOUBLE_EQ(p.fraction, 0);
}

TEST(Karaoke, ActiveLineAndOpacity)
{
    const QList<LyricsLine> lines { { 0, "a" }, { 5, "b" }, { 10, "c" } };
    // A line becomes active 0.05 seconds before its time: 4.96 already selects the line at 5 and
    // 4.94 does not. Before the first line the index is 0, and past the last one it stays on the
    // last.
    const std::pair<double, int> cases[] = { { 4.96, 1 }, { 4.94, 0 }, { -3, 0 }, { 100, 2 }, { 9.95, 2 } };
    for (const auto& [position, index] : cases)
        EXPECT_EQ(karaoke::activeLineIndex(lines, position), index) << position;
    EXPECT_EQ(karaoke::activeLineIndex({ { 3, "intro" } }, 0), 0);
    // An empty list also gives 0, so the result alone does not prove that a line exists at that
    // index.
    EXPECT_EQ(karaoke::activeLineIndex({}, 10), 0);
    // Opacity falls with the distance from the active line, equally above and below it, and stays
    // at 0.22 from the fourth line on.
    const std::pair<int, double> opacities[] = { { 0, 1.0 }, { 1, 0.7 }, { 2, 0.5 }, { 3, 0.35 }, { 4, 0.22 }, { 10, 0.22 } };
    for (const auto& [distance, opacity] : opacities) {
        EXPECT_DOUBLE_EQ(karaoke::lineOpacity(5 + distance, 5), opacity);
        EXPECT_DOUBLE_EQ(karaoke::lineOpacity(5 - distance, 5), opacity);
    }
}

// Gives the view model tests a way to report a player through the same shared service that the
// models listen to.
class NowPlayingViewModels : public ::testing::Test {
protected:
    void publish(MediaPlaybackState state)
    {
        // Works on a copy of the whole map, because publishStates takes the full set. Players
        // published earlier stay in it, and one with the same identifier is replaced.
        MediaPlaybackService::States states = MediaPlaybackService::shared().statesByBundleIdentifier().get();
        states.insert(state.bundleIdentifier, state);
        MediaPlaybackService::shared().publishStates(states);
        // The models are read right after this call, so pending deliveries have to run first.
        runUntilIdle();
    }
};

TEST_F(NowPlayingViewModels, KaraokeTicksOnlyWhileShownAndRestartsWithNewLines)
{
    KaraokeLyricsViewModel karaoke;
    karaoke.setOwner(nowPlayingCurrentPlayerOwner);
    karaoke.setLines({ { 0, "a" }, { 1, "b" }, { 2, "c" }, { 3, "d" } });
    // Without a player the position is 0.
    karaoke.setActive(true);
    EXPECT_EQ(karaoke.activeIndex(), 0);
    // Being shown is not enough to tick: with no playing track there is nothing for the highlight
    // to follow.
    EXPECT_FALSE(karaoke.isTicking());
    karaoke.setLines({ { 0, "a" }, { 1, "b" }, { 2, "c" }, { 3, "d" }, { 4, "e" } });
    EXPECT_EQ(karaoke.lineTexts().size(), 5);
    karaoke.setActive(false);
    // Hiding the view must leave no timer behind, or it would keep waking the run loop for lyrics
    // nobody sees.
    EXPECT_EQ(runLoop().pendingTimers(), 0u);
}

TEST_F(NowPlayingViewModels, KaraokeFollowsPlaybackAndStandsStillWhenPaused)
{
    // Shared with the state source below, so that changing it here later changes what the model
    // reads at its next refresh.
    auto state = std::make_shared<NowPlayingState>();
    state->title = "Song";
    state->duration = 60;
    state->isPlaying = true;
    state->lastUpdated = runLoop().wallClock();
    KaraokeLyricsViewModel karaoke;
    karaoke.setStateSource([state](const QString&) { return std::optional<NowPlayingState>(*state); });
    karaoke.setLines({ { 0, "a" }, { 1, "b" }, { 2, "c" }, { 3, "d" } });
    karaoke.setActive(true);
    EXPECT_TRUE(karaoke.isTicking());
    advance(1.05);
    EXPECT_EQ(karaoke.activeIndex(), 1);
    advance(1.1);
    EXPECT_EQ(karaoke.activeIndex(), 2);
    // Paused: no tick, the highlight stands; a seek moves it when it is reported.
    state->isPlaying = false;
    state->currentTime = 2.2;
    // Nothing tells the model that the shared state was edited, so the refresh plays the part of a
    // new report.
    karaoke.refresh();
    EXPECT_FALSE(karaoke.isTicking());
    advance(5);
    EXPECT_EQ(karaoke.activeIndex(), 2);
    state->currentTime = 3.5;
    karaoke.refresh();
    EXPECT_EQ(karaoke.activeIndex(), 3);
    // Fewer lines: the highlight never points past them.
    karaoke.setLines({ { 0, "x" } });
    EXPECT_EQ(karaoke.activeIndex(), 0);
}

TEST_F(NowPlayingViewModels, NoLyricsSpinnerForATrackThatCannotBeLookedUp)
{
    NowPlayingWidgetTileViewModel model;
    // The lyrics panel belongs to the expanded face, so the model is first given that face's size
    // and span and is made active.
    model.setSize({ 400, 160 });
    model.setRenderedSpan(4);
    model.setExpanded(true);
    model.setActive(true);
    // A track with an artist: the look-up runs, the spinner shows until it ends.
    publish(player("com.example.player", "Song", "Artist"));
    EXPECT_TRUE(model.showsLyricsButton());
    model.toggleLyricsPanel();
    EXPECT_TRUE(model.isLyricsOverlayPresented());
    EXPECT_EQ(model.lyricsMode(), "loading");
    // The track changes to one without an artist: nothing will be looked up.
    publish(player("com.example.player", "Other", ""));
    EXPECT_FALSE(model.showsLyricsButton());
    EXPECT_EQ(model.lyricsMode(), "unavailable");
    // Lyrics with lines show the karaoke view.
    publish(player("com.example.player", "Song", "Artist"));
    // The key is that of the current player's track, so the song with an artist has to be
    // published again before it is read; the optional is dereferenced without a check. The line
    // with empty text comes out as a music note.
    NowPlayingLyrics::shared().store(*NowPlayingLyrics::shared().trackKey(nowPlayingCurrentPlayerOwner),
        { LyricsLoadState::Kind::loaded, { QString(), { { 0, "one" }, { 2, "" } } } });
    runUntilIdle();
    EXPECT_EQ(model.lyricsMode(), "karaoke");
    EXPECT_EQ(model.karaoke()->lineTexts(), (QStringList { "one", "\u266A" }));
    // The panel belongs to the expansion.
    model.setExpanded(false);
    EXPECT_FALSE(model.isLyricsOverlayPresented());
}

TEST_F(NowPlayingViewModels, ShowsTheOwnersPlayerAndFollowsItsReports)
{
    // Without an owner the model follows the most recent report: the radio's is 1 second old and
    // Music's 10, so "New" wins. The second model is tied to Music and keeps showing "Old" despite
    // the newer player.
    NowPlayingWidgetTileViewModel current;
    NowPlayingWidgetTileViewModel music;
    music.setOwnerBundleIdentifier("com.apple.Music");
    publish(player("com.apple.Music", "Old", "A", 10));
    publish(player("com.example.radio", "New", "B", 1));
    EXPECT_EQ(current.compactTitle(), "New");
    EXPECT_EQ(music.compactTitle(), "Old");
    EXPECT_EQ(current.playGlyph(), "play.fill");
    EXPECT_DOUBLE_EQ(current.hoverGlyphOffset(), -0.06 * current.compactMetrics().hoverIconSize);
    // Half opacity in the dock while the expansion shows it; the face hidden in the window.
    current.setExpandedPreviewOpen(true);
    EXPECT_DOUBLE_EQ(current.contentOpacity(), 0.5);
    current.setExpanded(true);
    EXPECT_DOUBLE_EQ(current.contentOpacity(), 1);
    EXPECT_DOUBLE_EQ(current.compactFaceOpacity(), 0);
}

} // namespace
