/*
 * Turns a tile's frame, an edge and a measured text size into the tooltip window's position. The
 * two setters store their input, place the window again where needed and emit changed once;
 * unchanged input emits nothing, so a listener that measures the text on each change comes to
 * rest.
 */
#include "tiles/TileTooltipPopoverPresenter.h"

#include <cmath>

namespace palvo {

TileTooltipPopoverPresenter::TileTooltipPopoverPresenter(QObject* parent)
    : QObject(parent)
{
}

void TileTooltipPopoverPresenter::setTextSize(QSizeF size)
{
    if (size == textSize_)
        return;
    textSize_ = size;
    // Rounded up after the padding is added: a text of 41.3 by 15.6 gives 62 by 24.
    const Size next { std::ceil(size.width() + 2 * textHorizontalPadding), std::ceil(size.height() + 2 * textVerticalPadding) };
    // The place still holds, but textSize has changed and its readers must hear of it.
    if (next == contentSize_) {
        emit changed();
        return;
    }
    contentSize_ = next;
    place();
    emit changed();
}

void TileTooltipPopoverPresenter::update(const QString& title, bool isPresented, RectEdge preferredEdge, double repositionKey,
    const Rect& anchor, double firstScreenHeight)
{
    if (title == title_ && isPresented == isPresented_ && preferredEdge == preferredEdge_ && repositionKey == repositionKey_
        && anchor == anchor_ && firstScreenHeight == firstScreenHeight_)
        return;
    title_ = title;
    isPresented_ = isPresented;
    preferredEdge_ = preferredEdge;
    repositionKey_ = repositionKey;
    anchor_ = anchor;
    firstScreenHeight_ = firstScreenHeight;
    place();
    emit changed();
}

Rect TileTooltipPopoverPresenter::tooltipFrame(const Rect& anchor, Size content, RectEdge edge)
{
    const double w = content.width;
    const double h = content.height;
    // Here y grows upwards: beside an anchor from y 10 to 58, a tooltip 24 high starts at 64 on
    // maxY and at -20 on minY.
    switch (edge) {
    case RectEdge::maxY: return Rect(anchor.midX() - w / 2, anchor.maxY() + gap, w, h);
    case RectEdge::minY: return Rect(anchor.midX() - w / 2, anchor.minY() - gap - h, w, h);
    case RectEdge::maxX: return Rect(anchor.maxX() + gap, anchor.midY() - h / 2, w, h);
    case RectEdge::minX: return Rect(anchor.minX() - gap - w, anchor.midY() - h / 2, w, h);
    }
    return Rect(anchor.midX() - w / 2, anchor.maxY() + gap, w, h);
}

void TileTooltipPopoverPresenter::place()
{
    const Rect frame = tooltipFrame(anchor_, contentSize_, preferredEdge_).flipped(firstScreenHeight_);
    windowPosition_ = QPointF(std::round(frame.x()), std::round(frame.y()));
}

} // namespace palvo
