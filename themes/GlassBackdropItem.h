#pragma once

#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace palvo {

// Draws, inside `shape` of `item`, the part of its window's glass backdrop (the blurred
// picture of the screen behind the window) that lies under the item; nothing when the
// window has none. Returns whether it drew.
bool paintGlassBackdrop(QPainter& painter, const QQuickItem& item, const QPainterPath& shape);

// The glass's stand-in for the window server's blur, for a view to put under its glass:
// the blurred picture of the screen behind the window, where the window has one (see
// GlassBackdrops), in a rounded rectangle of `radius`. Draws nothing elsewhere, so a
// view keeps its looks wherever the window server blurs or the screen cannot be pictured.
class GlassBackdropItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)

public:
    explicit GlassBackdropItem(QQuickItem* parent = nullptr);

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool hasPicture() const;

    void paint(QPainter* painter) override;

signals:
    void radiusChanged();
    void pictureChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    qreal radius_ = 0;
};

} // namespace palvo
