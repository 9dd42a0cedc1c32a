#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// Paints the dock's chrome: a rectangle with four independently rounded corners,
// filled with the tint or a background image (stretched to cover, or as a three-slice
// sprite whose end caps keep their size) over the system's glass where that applies,
// turned for side docks, and outlined inside
// its edge by a solid border or the glass look's gradient. It computes nothing: the
// view model hands it every value.
class DockChromeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radiusTopLeft MEMBER radiusTopLeft_ WRITE setRadiusTopLeft NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusTopRight MEMBER radiusTopRight_ WRITE setRadiusTopRight NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusBottomRight MEMBER radiusBottomRight_ WRITE setRadiusBottomRight NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusBottomLeft MEMBER radiusBottomLeft_ WRITE setRadiusBottomLeft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tintColor MEMBER tintColor_ WRITE setTintColor NOTIFY appearanceChanged)
    Q_PROPERTY(QUrl backgroundImage MEMBER backgroundImage_ WRITE setBackgroundImage NOTIFY appearanceChanged)
    Q_PROPERTY(bool spriteImage MEMBER spriteImage_ WRITE setSpriteImage NOTIFY appearanceChanged)
    Q_PROPERTY(qreal spriteCapWidth MEMBER spriteCapWidth_ WRITE setSpriteCapWidth NOTIFY appearanceChanged)
    Q_PROPERTY(qreal imageRotation MEMBER imageRotation_ WRITE setImageRotation NOTIFY appearanceChanged)
    Q_PROPERTY(int borderKind MEMBER borderKind_ WRITE setBorderKind NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor MEMBER borderColor_ WRITE setBorderColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth_ WRITE setBorderWidth NOTIFY appearanceChanged)
    Q_PROPERTY(bool glassLayer MEMBER glassLayer_ WRITE setGlassLayer NOTIFY appearanceChanged)

public:
    explicit DockChromeItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    void setRadiusTopLeft(qreal value) { assign(radiusTopLeft_, value); }
    void setRadiusTopRight(qreal value) { assign(radiusTopRight_, value); }
    void setRadiusBottomRight(qreal value) { assign(radiusBottomRight_, value); }
    void setRadiusBottomLeft(qreal value) { assign(radiusBottomLeft_, value); }
    void setTintColor(const QColor& value) { assign(tintColor_, value); }
    void setBackgroundImage(const QUrl& value);
    void setSpriteImage(bool value) { assign(spriteImage_, value); }
    void setSpriteCapWidth(qreal value) { assign(spriteCapWidth_, value); }
    void setImageRotation(qreal value) { assign(imageRotation_, value); }
    void setBorderKind(int value) { assign(borderKind_, value); }
    void setBorderColor(const QColor& value) { assign(borderColor_, value); }
    void setBorderWidth(qreal value) { assign(borderWidth_, value); }
    void setGlassLayer(bool value) { assign(glassLayer_, value); }

signals:
    void appearanceChanged();

private:
    template <class T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit appearanceChanged();
        update();
    }
    void paintImage(QPainter* painter, const QRectF& bounds);

    qreal radiusTopLeft_ = 0;
    qreal radiusTopRight_ = 0;
    qreal radiusBottomRight_ = 0;
    qreal radiusBottomLeft_ = 0;
    QColor tintColor_ = Qt::transparent;
    QUrl backgroundImage_;
    QImage image_;
    bool spriteImage_ = false;
    qreal spriteCapWidth_ = 1;
    qreal imageRotation_ = 0;
    int borderKind_ = 0;
    QColor borderColor_ = Qt::white;
    qreal borderWidth_ = 0;
    bool glassLayer_ = false;
};

} // namespace palvo
