#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace palvo {

// One piece of the chrome's picture drawn at one place: `source` in the picture's pixels,
// `target` in the item's coordinates.
struct ChromeSlice {
    QRectF source;
    QRectF target;
    bool operator==(const ChromeSlice&) const = default;
};

// The size of a picture painted for a chrome of `size` whose length keeps changing: a
// little longer, so that the next lengths show it without painting again.
QSizeF chromePictureSize(const QSizeF& size, qreal capLength);

// Whether a picture of the chrome made at `pictureSize` may show the chrome at `size`:
// the same thickness, and a length a little shorter than the picture's.
bool chromePictureFits(const QSizeF& pictureSize, const QSizeF& size, qreal capLength);

// How a picture of the chrome made at `pictureSize` (logical, `ratio` pixels each) shows
// the chrome at `size`: the two ends of `capLength` as they are (they hold the rounded
// corners) and as much of the middle's centre as the chrome is long, along the long axis
// (horizontal unless the chrome is taller than wide); nothing is scaled. A picture of the
// same size, or a chrome too short to have a middle, shows whole.
std::vector<ChromeSlice> chromeSlices(const QSizeF& pictureSize, const QSizeF& size, qreal capLength, qreal ratio);

// Draws the dock's chrome: a rectangle with four independently rounded corners, filled
// with the tint or a background image (stretched to cover, or as a three-slice sprite
// whose end caps keep their size) over the system's glass where that applies, turned for
// side docks, and outlined inside its edge by a solid border or the glass look's
// gradient. It computes nothing: the view model hands it every value.
//
// The picture is painted once and reused: a magnified dock changes its length at every
// frame, and painting the antialiased outline and the rim's gradient each time cost more
// than drawing the rest of the dock. While the length changes, the picture is painted a
// little longer than the chrome and shown in three unscaled pieces (the ends, and the
// middle's centre), so that the next lengths reuse it; a length beyond it paints another,
// and the last few are kept for the lengths they cover (a dock swept back and forth comes
// back to them, after a moment at each end). Another look or thickness paints it again,
// and so does a length that settles, so that a dock at rest is drawn exactly; the kept
// pictures go once it has stood still for longer. A background image that covers the
// chrome (scaled to its length) is painted at every length: a longer picture would show
// it shifted.
class DockChromeItem : public QQuickItem {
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
    ~DockChromeItem() override;

    // Paints the chrome at the item's size.
    void paint(QPainter* painter) const;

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

    // The length of each end kept as it is when the picture stretches: the corners, the
    // outline and a sprite's end caps.
    qreal capLength() const;
    // How many times the picture was painted, and whether pictures for other lengths are
    // kept (for tests).
    int picturesPainted() const { return picturesPainted_; }
    bool keepsPictures() const { return keepsPictures_; }

signals:
    void appearanceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void releaseResources() override;

private:
    template <class T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        lookChanged();
    }
    void lookChanged();
    void paintAt(QPainter* painter, const QSizeF& size) const;
    void paintImage(QPainter* painter, const QRectF& bounds) const;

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

    // The picture's state: painted again when the look changed or the size no longer fits.
    bool lookChanged_ = true;
    QSizeF pictureSize_;
    int picturesPainted_ = 0;
    // Paints the picture at the exact size once the length stops changing.
    QTimer settle_;
    bool settled_ = false;
    // Lets the pictures kept for other lengths go once the length stood still for longer.
    QTimer forget_;
    bool forgetKept_ = false;
    bool keepsPictures_ = false;
};

} // namespace palvo
