/*
 * Finds the lyrics line that matches the playback position and gives QML the line texts with an
 * opacity for each. New lines, owner, active flag or state source lead to `restart`, which drops
 * the old tick and subscription and, while active, subscribes again and calls `update`. `update`
 * estimates the position, moves the highlight and keeps the tick going only during playback.
 */
#include "widget_tiles/KaraokeLyricsViewModel.h"

#include "foundation/RunLoop.h"
#include "widget_data/MediaPlaybackService.h"

namespace palvo {

KaraokeLyricsViewModel::KaraokeLyricsViewModel(QObject* parent)
    : QObject(parent)
    , reported_([this] { update(); })
{
}

KaraokeLyricsViewModel::~KaraokeLyricsViewModel() = default;

void KaraokeLyricsViewModel::setLines(const QList<LyricsLine>& lines)
{
    if (lines == lines_)
        return;
    lines_ = lines;
    emit linesChanged();
    // The highlight never points past the new lines, also before the next tick.
    if (activeIndex_ >= lines_.size() && activeIndex_ != 0) {
        activeIndex_ = 0;
        emit activeIndexChanged();
    }
    restart();
}

void KaraokeLyricsViewModel::setOwner(const QString& owner)
{
    if (owner == owner_)
        return;
    owner_ = owner;
    restart();
}

void KaraokeLyricsViewModel::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    restart();
}

void KaraokeLyricsViewModel::setStateSource(std::function<std::optional<NowPlayingState>(const QString&)> source)
{
    // Functions cannot be compared, so each call restarts, unlike the other setters.
    source_ = std::move(source);
    restart();
}

QStringList KaraokeLyricsViewModel::lineTexts() const
{
    // An empty line becomes a music note instead of being left out, so positions still match
    // `lines_` and `activeIndex_`.
    QStringList texts;
    for (const LyricsLine& line : lines_)
        texts << (line.text.isEmpty() ? QStringLiteral("\u266A") : line.text);
    return texts;
}

QList<qreal> KaraokeLyricsViewModel::lineOpacities() const
{
    QList<qreal> opacities;
    for (int i = 0; i < lines_.size(); ++i)
        opacities << karaoke::lineOpacity(i, activeIndex_);
    return opacities;
}

void KaraokeLyricsViewModel::restart()
{
    // Both are dropped before the test, so an inactive view neither ticks nor listens to reports.
    tick_.cancel();
    reports_.cancel();
    if (!active_)
        return;
    // Every report is a new estimate (and starts or stops the tick with the playing flag).
    // The service tells before it stores: the new state is read on the next turn.
    reports_ = MediaPlaybackService::shared().statesByBundleIdentifier().publisher().dropFirst().sink(
        [this](const MediaPlaybackService::States&) { reported_.request(); });
    update();
}

void KaraokeLyricsViewModel::update()
{
    const std::optional<NowPlayingState> state = source_ ? source_(owner_) : now_playing::shownState(owner_);
    const int index = karaoke::activeLineIndex(lines_, now_playing::estimatedPosition(state, RunLoop::main().wallClock()));
    if (index != activeIndex_) {
        activeIndex_ = index;
        emit activeIndexChanged();
    }
    // A state without a positive duration does not tick, even when it says it is playing. The
    // `isActive` test below keeps a running tick from being scheduled anew by each of its own
    // calls.
    const bool playing = active_ && state && state->isPlaying && state->duration > 0;
    if (playing && !tick_.isActive())
        tick_ = RunLoop::main().scheduleRepeating(tickSeconds, [this] { update(); });
    else if (!playing)
        tick_.cancel();
}

} // namespace palvo
