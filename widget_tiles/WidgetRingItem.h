#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// A charge ring: the track all round, the charge from the top clockwise with round caps.
class WidgetRingItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fraction MEMBER fraction_ NOTIFY appearanceChanged)
    Q_PROPERTY(qreal lineWidth MEMBER lineWidth_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor trackColor MEMBER trackColor_ NOTIFY appearanceChanged)

public:
    explicit WidgetRingItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    qreal fraction_ = 0;
    qreal lineWidth_ = 4;
    QColor color_ = Qt::green;
    QColor trackColor_ = QColor::fromRgbF(1, 1, 1, 0.14f);
};

} // namespace palvo
