/*
 * Holds one snapshot of everything the now-playing tile, its expanded view and its lyrics panel
 * show. Property setters, media reports and lyrics revisions all lead to update(), which reads the
 * owner's state first, derives sizes, texts, colours and images from it, then settles lyrics and
 * progress and emits changed(). Between updates a repeating timer moves the progress alone.
 * Transport commands go to the media service and leave the snapshot as it is.
 */
#include "widget_tiles/NowPlayingWidgetTileViewModel.h"

#include "dock_model/IconCacheService.h"

#include "foundation/Localization.h"
#include "widget_data/MediaPlaybackService.h"

namespace palvo {

namespace {

// The keys are the names the view reads, so a field added to the metrics must be added here as
// well to reach it.
QVariantMap toMap(const now_playing::CompactMetrics& c)
{
    return { { "contentPadding", c.contentPadding }, { "contentSpacing", c.contentSpacing }, { "controlSpacing", c.controlSpacing },
        { "textSpacing", c.textSpacing }, { "controlTrailingPadding", c.controlTrailingPadding }, { "artworkSize", c.artworkSize },
        { "artworkCornerRadius", c.artworkCornerRadius }, { "titleFontSize", c.titleFontSize }, { "subtitleFontSize", c.subtitleFontSize },
        { "controlButtonSize", c.controlButtonSize }, { "controlIconSize", c.controlIconSize }, { "hoverIconSize", c.hoverIconSize } };
}

QVariantMap toMap(const now_playing::ExpandedLayoutMetrics& e)
{
    return { { "contentPadding", e.contentPadding }, { "contentGap", e.contentGap }, { "sectionSpacing", e.sectionSpacing },
        { "titleStackSpacing", e.titleStackSpacing }, { "artworkSize", e.artworkSize }, { "artworkCornerRadius", e.artworkCornerRadius },
        { "titleFontSize", e.titleFontSize }, { "subtitleFontSize", e.subtitleFontSize }, { "progressBarHeight", e.progressBarHeight },
        { "progressLabelSpacing", e.progressLabelSpacing }, { "timestampFontSize", e.timestampFontSize },
        { "controlClusterSpacing", e.controlClusterSpacing }, { "primaryControlButtonSize", e.primaryControlButtonSize },
        { "primaryControlIconSize", e.primaryControlIconSize }, { "controlButtonSize", e.controlButtonSize },
        { "controlIconSize", e.controlIconSize } };
}

} // namespace

NowPlayingWidgetTileViewModel::NowPlayingWidgetTileViewModel(QObject* parent)
    : QObject(parent)
    , karaoke_(new KaraokeLyricsViewModel(this))
    , reported_([this] { update(); })
{
    // The subscriptions skip the value present when they start, so the first snapshot has to come
    // from the explicit update().
    observe();
    update();
}

NowPlayingWidgetTileViewModel::~NowPlayingWidgetTileViewModel() = default;

void NowPlayingWidgetTileViewModel::observe()
{
    // Both tell before they store: what changed is read on the next turn.
    states_ = MediaPlaybackService::shared().statesByBundleIdentifier().publisher().dropFirst().sink(
        [this](const MediaPlaybackService::States&) { reported_.request(); });
    lyrics_ = NowPlayingLyrics::shared().revision().publisher().dropFirst().sink([this](int) { reported_.request(); });
}

// An equal value returns early, which spares the full recomputation and keeps a binding that
// writes the same value back from causing another changed().
#define PALVO_SETTER(name, member, type)                          \
    void NowPlayingWidgetTileViewModel::name(type value)          \
    {                                                             \
        if (member == value)                                      \
            return;                                               \
        member = value;                                           \
        update();                                                 \
    }

PALVO_SETTER(setOwnerBundleIdentifier, owner_, const QString&)
PALVO_SETTER(setSize, size_, QSizeF)
PALVO_SETTER(setCornerRadius, cornerRadius_, qreal)
PALVO_SETTER(setWithinStack, withinStack_, bool)
PALVO_SETTER(setExpandedPreviewOpen, previewOpen_, bool)
PALVO_SETTER(setActive, active_, bool)
PALVO_SETTER(setHovering, hovering_, bool)
#undef PALVO_SETTER

void NowPlayingWidgetTileViewModel::setRenderedSpan(int span)
{
    // An unknown number is turned into span one before the comparison, so it causes no update when
    // the tile already has span one.
    const TileSpan value = tileSpanFromRawValue(span).value_or(TileSpan::one);
    if (value == span_)
        return;
    span_ = value;
    update();
}

void NowPlayingWidgetTileViewModel::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    // The lyrics panel belongs to one expansion: it starts closed on the next.
    if (!expanded_)
        lyricsPresented_ = false;
    update();
}

QVariantMap NowPlayingWidgetTileViewModel::compact() const { return toMap(compact_); }

QVariantMap NowPlayingWidgetTileViewModel::expanded() const { return toMap(expandedMetrics_); }

QString NowPlayingWidgetTileViewModel::noLyricsText() const { return localized("No lyrics available"); }

void NowPlayingWidgetTileViewModel::update()
{
    // Read first, since the texts, colours, images, lyrics and progress below all depend on it.
    state_ = now_playing::shownState(owner_);
    const Size size { size_.width(), size_.height() };
    compact_ = now_playing::compactMetrics(size, span_, cornerRadius_);
    expandedMetrics_ = now_playing::expandedMetrics(size);
    // The installed name is looked up only without a state, because texts() ignores it otherwise.
    texts_ = now_playing::texts(state_, state_ ? QString() : now_playing::installedApplicationName(owner_));
    tint_ = now_playing::tintColor(state_);
    artwork_ = now_playing::artwork(state_).value_or(QImage());
    // The player's icon stands in for a missing cover, and only on a tile of span one that has
    // something to show.
    const bool iconShown = span_ == TileSpan::one && artwork_.isNull() && state_ && state_->isAvailable && state_->hasNowPlayingContent()
        && !state_->bundleIdentifier.isEmpty();
    playerIcon_ = iconShown ? IconCacheService::shared().cachedAppIconNow(state_->bundleIdentifier) : QImage();
    // Must precede updateLyrics(), which uses it to choose between "loading" and "unavailable".
    canLoadLyrics_ = NowPlayingLyrics::shared().canLoadLyrics(owner_);
    updateLyrics();
    updateProgress();
    emit changed();
}

void NowPlayingWidgetTileViewModel::updateProgress()
{
    progress_ = now_playing::progress(state_, RunLoop::main().wallClock());
    // The bar moves by itself only while it is shown and the track plays; otherwise
    // every report computes it afresh.
    const bool ticks = active_ && expanded_ && state_ && state_->isPlaying && state_->duration > 0;
    // A running timer is left alone, so frequent reports do not keep restarting its interval.
    if (ticks && !progressTick_.isActive()) {
        progressTick_ = RunLoop::main().scheduleRepeating(progressSeconds, [this] {
            // The stored state is enough here: the position is estimated from its last report and
            // the clock, without asking the service.
            progress_ = now_playing::progress(state_, RunLoop::main().wallClock());
            emit changed();
        });
    } else if (!ticks) {
        progressTick_.cancel();
    }
}

void NowPlayingWidgetTileViewModel::updateLyrics()
{
    NowPlayingLyrics& lyrics = NowPlayingLyrics::shared();
    const bool shown = expanded_ && lyricsPresented_;
    // A new track (or new title, artist or album) asks for its lyrics while the panel shows.
    const QString requestKey = QStringList { owner_, state_ ? state_->title : QString(), state_ ? state_->artist : QString(),
        state_ ? state_->album : QString() }
                                   .join(u'|');
    if (shown && requestKey != lyricsRequestKey_)
        lyrics.loadLyricsIfNeeded(owner_);
    // Kept even while the panel is hidden, so opening it on the same track does not count as a new
    // track; toggleLyricsPanel() makes that request itself.
    lyricsRequestKey_ = requestKey;

    // Unlike the request key, this one names the actual player and is absent without content, in
    // which case no lyrics are searched.
    const std::optional<QString> key = lyrics.trackKey(owner_);
    const std::optional<LyricsLoadState> loaded = key ? lyrics.lyrics(*key) : std::nullopt;
    QList<LyricsLine> lines;
    // Cleared first, so the previous track's text does not stay behind in a mode that sets none.
    lyricsPlain_.clear();
    if (loaded && loaded->kind == LyricsLoadState::Kind::loaded) {
        lines = loaded->content.lines;
        // Loaded lyrics without timed lines cannot follow the music and are shown as plain text.
        lyricsMode_ = lines.isEmpty() ? QStringLiteral("plain") : QStringLiteral("karaoke");
        lyricsPlain_ = loaded->content.plain;
    } else if (loaded && loaded->kind == LyricsLoadState::Kind::unavailable) {
        lyricsMode_ = QStringLiteral("unavailable");
    } else if (!canLoadLyrics_) {
        // Nothing will be looked up (no artist, or playback stopped): a spinner would
        // turn for ever.
        lyricsMode_ = QStringLiteral("unavailable");
    } else {
        lyricsMode_ = QStringLiteral("loading");
    }
    // Owner and lines go in before the activation, so the highlight starts on this track; in the
    // other modes the empty list removes the old lines.
    karaoke_->setOwner(owner_);
    karaoke_->setLines(lines);
    karaoke_->setActive(active_ && shown && lyricsMode_ == QStringLiteral("karaoke"));
}

void NowPlayingWidgetTileViewModel::previousTrack() { now_playing::previousTrack(owner_); }

void NowPlayingWidgetTileViewModel::playOrPause() { now_playing::playOrPause(owner_); }

void NowPlayingWidgetTileViewModel::nextTrack() { now_playing::nextTrack(owner_); }

void NowPlayingWidgetTileViewModel::toggleFavorite()
{
    // Read afresh, because the snapshot may be a turn behind the service. Without a state the
    // request is to mark the track as a favourite.
    const std::optional<NowPlayingState> state = now_playing::shownState(owner_);
    now_playing::setFavorite(state ? !state->isFavorite : true, owner_);
}

void NowPlayingWidgetTileViewModel::toggleLyricsPanel()
{
    // Asked only on opening, and before the flip, so that the test still sees the old value;
    // update() then shows the lyrics or the loading mode.
    if (!lyricsPresented_)
        NowPlayingLyrics::shared().loadLyricsIfNeeded(owner_);
    lyricsPresented_ = !lyricsPresented_;
    update();
}

void NowPlayingWidgetTileViewModel::closeLyricsPanel()
{
    // Closing a closed panel changes nothing, so it causes no update.
    if (!lyricsPresented_)
        return;
    lyricsPresented_ = false;
    update();
}

} // namespace palvo
