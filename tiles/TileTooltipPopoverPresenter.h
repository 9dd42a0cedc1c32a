#pragma once

#include "foundation/Geometry.h"
#include "tiles/TileNeighbours.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The tooltip beside a tile: a small frameless window of its own, outside the dock
// window, on the tile's side facing away from the dock's edge. The tile view model
// presents it; the tooltip host measures its text in the tooltip window and places
// that window at `windowPosition`. Positions are computed in the bottom-left screen
// space and handed to the window in Qt's top-left global coordinates. Main thread only.
class TileTooltipPopoverPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their tooltip presenters.")
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed FINAL)
    Q_PROPERTY(qreal repositionKey READ repositionKey NOTIFY changed FINAL)
    // The text's size as the window measures it; the content is the text with the padding
    // around it, in whole points.
    Q_PROPERTY(QSizeF textSize READ textSize NOTIFY changed FINAL)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY changed FINAL)
    Q_PROPERTY(QPointF windowPosition READ windowPosition NOTIFY changed FINAL)

public:
    // Between the tile and the tooltip.
    static constexpr double gap = 6;

    explicit TileTooltipPopoverPresenter(QObject* parent = nullptr);

    QString title() const { return title_; }
    bool isPresented() const { return isPresented_; }
    RectEdge preferredEdge() const { return preferredEdge_; }
    qreal repositionKey() const { return repositionKey_; }
    static constexpr double textHorizontalPadding = 10;
    static constexpr double textVerticalPadding = 4;
    QSizeF textSize() const { return textSize_; }
    void setTextSize(QSizeF size);
    QSizeF contentSize() const { return contentSize_.toQt(); }
    QPointF windowPosition() const { return windowPosition_; }

    // The tile's frame in the screen space, and the height of the first screen (the flip
    // into Qt's coordinates).
    void update(const QString& title, bool isPresented, RectEdge preferredEdge, double repositionKey, const Rect& anchorScreenFrame,
        double firstScreenHeight);

    // The tooltip's frame in the screen space beside the anchor.
    static Rect tooltipFrame(const Rect& anchor, Size content, RectEdge edge);

signals:
    void changed();

private:
    void place();

    QString title_;
    bool isPresented_ = false;
    RectEdge preferredEdge_ = RectEdge::maxY;
    double repositionKey_ = 0;
    Rect anchor_;
    double firstScreenHeight_ = 0;
    QSizeF textSize_;
    Size contentSize_;
    QPointF windowPosition_;
};

} // namespace palvo
