#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// An image filling its item while keeping its aspect ratio (cropped, not stretched),
// clipped to a rounded rectangle; without an image, the rounded rectangle in
// `placeholderColor`. Widgets draw cover art through it.
class WidgetImageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor NOTIFY placeholderColorChanged)

public:
    explicit WidgetImageItem(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QColor placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void radiusChanged();
    void placeholderColorChanged();

private:
    QImage image_;
    qreal radius_ = 0;
    QColor placeholderColor_ = QColor::fromRgbF(1, 1, 1, 0.06f);
};

} // namespace palvo
