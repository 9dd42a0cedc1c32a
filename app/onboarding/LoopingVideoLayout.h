#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// Where the video goes in a view of `bounds`: scaled to cover the view (the larger of the
// two scale factors), centred across and aligned to the top; what overflows is clipped
// by the view. Before the video's size is known, or with empty bounds, the bounds.
QRectF loopingVideoFrame(const QSizeF& videoSize, const QSizeF& bounds);

// The layout of LoopingVideoView.qml: the video's frame for the view's size and the
// size the player reports.
class LoopingVideoLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF videoSize READ videoSize WRITE setVideoSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF bounds READ bounds WRITE setBounds NOTIFY layoutChanged)
    Q_PROPERTY(QRectF frame READ frame NOTIFY layoutChanged)

public:
    using QObject::QObject;
    QSizeF videoSize() const { return videoSize_; }
    void setVideoSize(const QSizeF& size);
    QSizeF bounds() const { return bounds_; }
    void setBounds(const QSizeF& bounds);
    QRectF frame() const { return loopingVideoFrame(videoSize_, bounds_); }

signals:
    void layoutChanged();

private:
    QSizeF videoSize_;
    QSizeF bounds_;
};

} // namespace palvo
