#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"
#include "widget_tiles/NowPlayingModel.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The synced lyrics of the now-playing panel: which line is sung, estimated from the
// player's last report. While shown and playing it looks again every 0.15 s; while
// paused it only follows the media service's reports (a seek moves the highlight as
// soon as the player reports it). New lines or another owner start it over.
class KaraokeLyricsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The now-playing widget's model owns its lyrics view.")
    Q_PROPERTY(QStringList lineTexts READ lineTexts NOTIFY linesChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    Q_PROPERTY(QList<qreal> lineOpacities READ lineOpacities NOTIFY activeIndexChanged)

public:
    static constexpr double tickSeconds = 0.15;

    explicit KaraokeLyricsViewModel(QObject* parent = nullptr);
    ~KaraokeLyricsViewModel() override;

    void setLines(const QList<LyricsLine>& lines);
    void setOwner(const QString& owner);
    // On screen: the highlight follows the music.
    void setActive(bool active);

    const QList<LyricsLine>& lines() const { return lines_; }
    // A line with empty text shows a note.
    QStringList lineTexts() const;
    int activeIndex() const { return activeIndex_; }
    bool isTicking() const { return tick_.isActive(); }
    QList<qreal> lineOpacities() const;
    // Where the player's state comes from; the media service's state of the owner
    // unless replaced (tests give states the service cannot report yet).
    void setStateSource(std::function<std::optional<NowPlayingState>(const QString& owner)> source);
    // Looks again now (a report came).
    void refresh() { update(); }

signals:
    void linesChanged();
    void activeIndexChanged();

private:
    void restart();
    void update();

    QList<LyricsLine> lines_;
    QString owner_;
    std::function<std::optional<NowPlayingState>(const QString&)> source_;
    bool active_ = false;
    int activeIndex_ = 0;
    Cancellable tick_;
    Cancellable reports_;
    CoalescedMainCall reported_;
};

} // namespace palvo
