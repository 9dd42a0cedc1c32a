#pragma once

#include "foundation/Cancellable.h"
#include "themes/PalvoGlass.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// A glass surface for any view: the material behind its content, clipped to a rectangle
// with four corner radii, and the rim inside that shape. The material is the system's
// glass where the system has one, else the fallback, which also asks the host window's
// background to be blurred. The rim follows the effective "Disable Glass Look" setting
// (the user's, or the active theme's) and appears or goes as soon as it changes; the
// material does not, so a view that must honour the setting turns `showsMaterial` off.
class PalvoGlassItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool clearStyle READ clearStyle WRITE setClearStyle NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsMaterial READ showsMaterial WRITE setShowsMaterial NOTIFY appearanceChanged)
    Q_PROPERTY(qreal rimWidth READ rimWidth WRITE setRimWidth NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusTopLeft MEMBER topLeft_ WRITE setRadiusTopLeft NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusTopRight MEMBER topRight_ WRITE setRadiusTopRight NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusBottomRight MEMBER bottomRight_ WRITE setRadiusBottomRight NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radiusBottomLeft MEMBER bottomLeft_ WRITE setRadiusBottomLeft NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsRim READ showsRim NOTIFY appearanceChanged)
    Q_PROPERTY(bool usesPlatformGlass READ usesPlatformGlass NOTIFY appearanceChanged)

public:
    explicit PalvoGlassItem(QQuickItem* parent = nullptr);
    ~PalvoGlassItem() override;

    PalvoGlassStyle style() const { return style_; }
    bool clearStyle() const { return style_ == PalvoGlassStyle::clear; }
    void setClearStyle(bool clear);
    bool showsMaterial() const { return showsMaterial_; }
    void setShowsMaterial(bool shows);
    qreal rimWidth() const { return rimWidth_; }
    void setRimWidth(qreal width);
    void setRadiusTopLeft(qreal value) { assign(topLeft_, value); }
    void setRadiusTopRight(qreal value) { assign(topRight_, value); }
    void setRadiusBottomRight(qreal value) { assign(bottomRight_, value); }
    void setRadiusBottomLeft(qreal value) { assign(bottomLeft_, value); }
    // Sets all four corners.
    void setRadius(qreal value);

    // False while the glass look is disabled.
    bool showsRim() const { return showsRim_; }
    // Asked of the platform each time: the system's glass from version 26.
    bool usesPlatformGlass() const { return currentGlassMaterial() == PalvoGlassMaterial::platform; }
    GlassShape shape() const;

    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void assign(qreal& field, qreal value);
    void changed();
    void applyWindowBlur();

    PalvoGlassStyle style_ = PalvoGlassStyle::regular;
    bool showsMaterial_ = true;
    qreal rimWidth_ = 1;
    qreal topLeft_ = 0;
    qreal topRight_ = 0;
    qreal bottomRight_ = 0;
    qreal bottomLeft_ = 0;
    bool showsRim_ = true;
    Cancellable observation_;
};

} // namespace palvo
