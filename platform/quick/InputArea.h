#pragma once

#include "platform/WindowInputShape.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// A part of a view that takes the pointer. A window holding any of these takes presses,
// clicks and the pointer's movements only where they lie (while shown, enabled and not
// fully transparent, cut to the items that clip them, with the corners rounded by
// `radius`); elsewhere the pointer reaches the windows below, as on the parts of a
// transparent window where nothing is drawn. It fills what it marks:
//
//     Rectangle { radius: 12; InputArea { anchors.fill: parent; radius: 12 } }
//
// It draws nothing and takes no input itself; the items it covers handle the pointer.
class InputArea : public QQuickItem, public InputShapeSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)

public:
    explicit InputArea(QQuickItem* parent = nullptr);
    ~InputArea() override;

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    std::optional<InputShapeArea> inputShapeArea() const override;

signals:
    void radiusChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void join(QQuickWindow* window);
    void changed();

    qreal radius_ = 0;
    QPointer<QQuickWindow> window_;
};

} // namespace palvo
