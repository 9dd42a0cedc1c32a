#include "themes/PalvoGlassItem.h"

#include "foundation/ObservationBridge.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/GlassBackdrop.h"
#include "themes/GlassBackdropItem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QQuickWindow>

namespace palvo {

namespace {

// The primary text colour of the current light or dark appearance.
QColor primaryForeground()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Qt::black;
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

PalvoGlassItem::PalvoGlassItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    QPointer<PalvoGlassItem> guard(this);
    observation_ = ObservationBridge::observe([guard] {
        const bool rim = !PalvoPreferences::shared().effectiveDisablesGlassLook();
        if (guard && guard->showsRim_ != rim) {
            guard->showsRim_ = rim;
            guard->changed();
        }
    });
    // The fallback's material stands on the window's backdrop where the window has one.
    connect(&GlassBackdrops::shared(), &GlassBackdrops::changed, this, [this](QWindow* changed) {
        if (changed == window())
            update();
    });
    // Made inside a window already: the scene change came before this item was complete.
    applyWindowBlur();
}

PalvoGlassItem::~PalvoGlassItem() = default;

void PalvoGlassItem::setClearStyle(bool clear)
{
    const PalvoGlassStyle style = clear ? PalvoGlassStyle::clear : PalvoGlassStyle::regular;
    if (style_ == style)
        return;
    style_ = style;
    changed();
}

void PalvoGlassItem::setShowsMaterial(bool shows)
{
    if (showsMaterial_ == shows)
        return;
    showsMaterial_ = shows;
    changed();
    applyWindowBlur();
}

void PalvoGlassItem::setRimWidth(qreal width) { assign(rimWidth_, width); }

void PalvoGlassItem::setRadius(qreal value)
{
    topLeft_ = topRight_ = bottomRight_ = bottomLeft_ = value;
    changed();
}

void PalvoGlassItem::assign(qreal& field, qreal value)
{
    if (field == value)
        return;
    field = value;
    changed();
}

void PalvoGlassItem::changed()
{
    emit appearanceChanged();
    update();
}

GlassShape PalvoGlassItem::shape() const
{
    return { QRectF(0, 0, width(), height()), topLeft_, topRight_, bottomRight_, bottomLeft_ };
}

void PalvoGlassItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        applyWindowBlur();
}

void PalvoGlassItem::applyWindowBlur()
{
    // The fallback's blur lies behind the whole host window; the system's glass needs none.
    if (!showsMaterial_ || usesPlatformGlass())
        return;
    if (QQuickWindow* host = window())
        requestGlassWindowBlur(*host, kGlassFallbackBlurRadius);
}

void PalvoGlassItem::paint(QPainter* painter)
{
    const GlassShape glass = shape();
    if (glass.rect.isEmpty())
        return;
    if (showsMaterial_) {
        const PalvoGlassMaterial material = currentGlassMaterial();
        // Where the window server blurs nothing, the blurred picture of the screen behind
        // the window stands in for its blur.
        if (material == PalvoGlassMaterial::fallback)
            paintGlassBackdrop(*painter, *this, glass.path());
        paintGlassMaterial(*painter, glass, style_, material, primaryForeground());
    }
    if (showsRim_)
        paintGlassRim(*painter, glass, rimWidth_);
}

} // namespace palvo
