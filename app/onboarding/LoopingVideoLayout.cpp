/*
 * Computes the frame that makes a video cover its view, and signals the view when either size
 * really changes.
 */
#include "app/onboarding/LoopingVideoLayout.h"

namespace palvo {

QRectF loopingVideoFrame(const QSizeF& videoSize, const QSizeF& bounds)
{
    const qreal w = videoSize.width(), h = videoSize.height();
    const qreal W = bounds.width(), H = bounds.height();
    if (!(w > 0 && h > 0 && W > 0 && H > 0))
        return QRectF(QPointF(0, 0), bounds);
    // A 200x100 video in a 100x100 view has factors 1 and 0.5; 1 wins, giving x -50 and size
    // 200x100.
    const qreal scale = H / h >= W / w ? H / h : W / w;
    return QRectF((W - w * scale) / 2, 0, w * scale, h * scale);
}

void LoopingVideoLayout::setVideoSize(const QSizeF& size)
{
    if (size == videoSize_)
        return;
    videoSize_ = size;
    emit layoutChanged();
}

void LoopingVideoLayout::setBounds(const QSizeF& bounds)
{
    if (bounds == bounds_)
        return;
    bounds_ = bounds;
    emit layoutChanged();
}

} // namespace palvo
