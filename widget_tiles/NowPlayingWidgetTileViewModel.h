/*
 * Gives QML one flat set of values for drawing the now-playing widget and takes back the view's
 * inputs and button presses. The inline getters read cached fields or derive a small value from
 * them, so a reader sees whatever was stored last and starts no work by reading. Apart from the
 * two constant properties, every property shares the one changed signal, so a single emission
 * makes QML re-read all bound values. Fields that depend on each other must therefore be stored
 * before the signal goes out, or the view could draw a mixture of old and new.
 */
#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"
#include "widget_tiles/KaraokeLyricsViewModel.h"
#include "widget_tiles/NowPlayingModel.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The now-playing widget: its compact face at each span, the expanded panel with the
// progress and the buttons, and the lyrics panel. Everything follows the media
// service's published states and the lyrics of the shown track.
class NowPlayingWidgetTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs from the widget's view.
    Q_PROPERTY(QString ownerBundleIdentifier READ ownerBundleIdentifier WRITE setOwnerBundleIdentifier NOTIFY changed)
    Q_PROPERTY(int renderedSpan READ renderedSpan WRITE setRenderedSpan NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool isWithinStack READ isWithinStack WRITE setWithinStack NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool isExpandedPreviewOpen READ isExpandedPreviewOpen WRITE setExpandedPreviewOpen NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    // The view's own state.
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY changed)
    Q_PROPERTY(bool isLyricsOverlayPresented READ isLyricsOverlayPresented NOTIFY changed)
    // What the view draws.
    Q_PROPERTY(QVariantMap compact READ compact NOTIFY changed)
    Q_PROPERTY(QVariantMap expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QImage artwork READ artworkImage NOTIFY changed)
    Q_PROPERTY(QImage playerIcon READ playerIcon NOTIFY changed)
    Q_PROPERTY(bool showsPlayerIcon READ showsPlayerIcon NOTIFY changed)
    Q_PROPERTY(bool showsBorder READ showsBorder NOTIFY changed)
    Q_PROPERTY(qreal contentOpacity READ contentOpacity NOTIFY changed)
    Q_PROPERTY(qreal compactFaceOpacity READ compactFaceOpacity NOTIFY changed)
    Q_PROPERTY(QString compactTitle READ compactTitle NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    Q_PROPERTY(QString displaySubtitle READ displaySubtitle NOTIFY changed)
    Q_PROPERTY(QString expandedSubtitle READ expandedSubtitle NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QString playGlyph READ playGlyph NOTIFY changed)
    Q_PROPERTY(qreal hoverGlyphOffset READ hoverGlyphOffset NOTIFY changed)
    Q_PROPERTY(bool showsFavorite READ showsFavorite NOTIFY changed)
    Q_PROPERTY(QString favoriteGlyph READ favoriteGlyph NOTIFY changed)
    Q_PROPERTY(bool showsLyricsButton READ showsLyricsButton NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)
    Q_PROPERTY(qreal progressFraction READ progressFraction NOTIFY changed)
    // "loading", "unavailable", "karaoke" or "plain".
    Q_PROPERTY(QString lyricsMode READ lyricsMode NOTIFY changed)
    Q_PROPERTY(QString lyricsPlainText READ lyricsPlainText NOTIFY changed)
    Q_PROPERTY(QString noLyricsText READ noLyricsText CONSTANT)
    Q_PROPERTY(palvo::KaraokeLyricsViewModel* karaoke READ karaoke CONSTANT)

public:
    static constexpr double progressSeconds = 1.0;

    // The parent has to stay optional: QML_ELEMENT lets QML create the object itself, which needs
    // a constructor callable without arguments.
    explicit NowPlayingWidgetTileViewModel(QObject* parent = nullptr);
    ~NowPlayingWidgetTileViewModel() override;

    QString ownerBundleIdentifier() const { return owner_; }
    void setOwnerBundleIdentifier(const QString& owner);
    // QML deals in the raw number while the field keeps the enum; until the view sets a span this
    // reads as the raw value of TileSpan::one.
    int renderedSpan() const { return rawValue(span_); }
    void setRenderedSpan(int span);
    QSizeF size() const { return size_; }
    void setSize(QSizeF size);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    bool isWithinStack() const { return withinStack_; }
    void setWithinStack(bool within);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool isExpandedPreviewOpen() const { return previewOpen_; }
    void setExpandedPreviewOpen(bool open);
    bool active() const { return active_; }
    void setActive(bool active);
    bool isHovering() const { return hovering_; }
    void setHovering(bool hovering);
    // The property behind this has no WRITE, so QML can observe the panel's state but cannot
    // assign or bind a value to it.
    bool isLyricsOverlayPresented() const { return lyricsPresented_; }

    QVariantMap compact() const;
    QVariantMap expanded() const;
    // C++ callers get the metrics structs by reference, valid as long as this object lives, and
    // they see later reassignments. These accessors are neither properties nor invokable, so QML
    // has to use the map versions.
    const now_playing::CompactMetrics& compactMetrics() const { return compact_; }
    const now_playing::ExpandedLayoutMetrics& expandedMetrics() const { return expandedMetrics_; }
    QColor tintColor() const { return tint_; }
    // Both foreground colours are worked out from the tint on each read instead of being stored,
    // so they cannot fall out of step with it.
    QColor primaryColor() const { return now_playing::primaryForegroundColor(tint_); }
    QColor secondaryColor() const { return now_playing::secondaryForegroundColor(tint_); }
    QImage artworkImage() const { return artwork_; }
    // The player's application icon, for a one-tile face that has content but no
    // artwork: without it such a face would be an empty square while music plays.
    QImage playerIcon() const { return playerIcon_; }
    // A null image stands for "no icon"; there is no separate flag to keep in line with it.
    bool showsPlayerIcon() const { return !playerIcon_.isNull(); }
    // The border depends only on the stack setting, not on the span or on whether anything is
    // playing.
    bool showsBorder() const { return !withinStack_; }
    // This and the next getter split the cases between them. With the preview open, an instance
    // that is not expanded gets content 0.5 and face 1.0, while the expanded one gets content 1.0
    // and face 0.0. With the preview closed both values are 1.0 for either instance.
    qreal contentOpacity() const { return previewOpen_ && !expanded_ ? 0.5 : 1.0; }
    qreal compactFaceOpacity() const { return expanded_ && previewOpen_ ? 0.0 : 1.0; }
    QString compactTitle() const { return texts_.compactTitle; }
    QString displayTitle() const { return texts_.displayTitle; }
    QString displaySubtitle() const { return texts_.displaySubtitle; }
    QString expandedSubtitle() const { return texts_.expandedSubtitle; }
    // An empty state counts as not playing. The getters that look into the state test it first,
    // because dereferencing an empty optional is undefined.
    bool isPlaying() const { return state_ && state_->isPlaying; }
    // The glyph shows what a press will do, not what is happening now: pause while playing, play
    // when paused or when there is no state.
    QString playGlyph() const { return isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }
    // Only the play glyph is shifted, by 6 % of the icon size in the negative direction: a hover
    // icon of 20 gives -1.2. The pause glyph stays at 0.
    qreal hoverGlyphOffset() const { return isPlaying() ? 0.0 : -0.06 * compact_.hoverIconSize; }
    bool showsFavorite() const { return state_ && state_->supportsFavorite; }
    // Without a state this gives the outlined heart, though showsFavorite is then false as well.
    QString favoriteGlyph() const { return state_ && state_->isFavorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"); }
    bool showsLyricsButton() const { return canLoadLyrics_; }
    // Both texts and the fraction come from the same stored progress value, so replacing that
    // value as a whole keeps the labels and the bar at the same moment.
    QString elapsedText() const { return progress_.elapsedText; }
    QString trailingText() const { return progress_.trailingText; }
    qreal progressFraction() const { return progress_.fraction; }
    QString lyricsMode() const { return lyricsMode_; }
    QString lyricsPlainText() const { return lyricsPlain_; }
    // Declared CONSTANT, so QML does not re-read it when changed is emitted; the text must not
    // depend on the track or the player.
    QString noLyricsText() const;
    // The property is CONSTANT, so QML may hold on to the pointer: the object must not be swapped
    // during this view model's life. Changes inside it have to be announced by the object itself.
    KaraokeLyricsViewModel* karaoke() const { return karaoke_; }
    bool isProgressTicking() const { return progressTick_.isActive(); }

    Q_INVOKABLE void previousTrack();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void nextTrack();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleLyricsPanel();
    Q_INVOKABLE void closeLyricsPanel();

signals:
    // Carries no hint of what changed; receivers have to read again whatever they use.
    void changed();

private:
    void update();
    void updateProgress();
    void updateLyrics();
    void observe();

    QString owner_ = nowPlayingCurrentPlayerOwner;
    TileSpan span_ = TileSpan::one;
    QSizeF size_;
    qreal cornerRadius_ = 0;
    bool withinStack_ = false;
    bool expanded_ = false;
    bool previewOpen_ = false;
    bool active_ = false;
    bool hovering_ = false;
    bool lyricsPresented_ = false;

    // Empty means there is no playback state at all, which differs from a paused track, where a
    // state exists with isPlaying false.
    std::optional<NowPlayingState> state_;
    now_playing::CompactMetrics compact_;
    now_playing::ExpandedLayoutMetrics expandedMetrics_;
    now_playing::Texts texts_;
    now_playing::Progress progress_;
    QColor tint_;
    QImage artwork_;
    QImage playerIcon_;
    bool canLoadLyrics_ = false;
    // Starts as "loading", so a view that reads the mode before any result arrives does not claim
    // that lyrics are unavailable.
    QString lyricsMode_ = QStringLiteral("loading");
    QString lyricsPlain_;
    QString lyricsRequestKey_;
    // Has no default value, so the constructor must set it before anything calls karaoke().
    KaraokeLyricsViewModel* karaoke_;

    // Members are destroyed in reverse order of declaration, so these handles go while the data
    // fields above them still exist. Keep them below the data.
    Cancellable states_;
    Cancellable lyrics_;
    Cancellable progressTick_;
    CoalescedMainCall reported_;
};

} // namespace palvo
