#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "dock_window/TileContainerViewModel.h"

namespace palvo {

// The item holding the dock's tiles. It takes the pointer's hover over them and hands it
// to `model`, which gives it to the tile under the pointer: the scene offers an item the
// hover after its children, so a tile's own hover handlers (a widget's controls) still
// see the pointer, and no script runs per move. It takes no buttons.
class TileContainerItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(palvo::TileContainerViewModel* model READ model WRITE setModel NOTIFY modelChanged FINAL)

public:
    explicit TileContainerItem(QQuickItem* parent = nullptr);

    TileContainerViewModel* model() const { return model_; }
    void setModel(TileContainerViewModel* model);

signals:
    void modelChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void hoverAt(QPointF scenePosition);

    QPointer<TileContainerViewModel> model_;
    QPointF last_ { qQNaN(), qQNaN() };
};

} // namespace palvo
