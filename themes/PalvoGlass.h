#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <array>

class QLinearGradient;
class QPainter;
class QWindow;

namespace palvo {

// The glass look: the translucent material and the light rim that floating surfaces
// (the dock's chrome, popovers, overlays) wear.

// The material's variant: `regular` is the standard one with the stronger tint, `clear`
// the more transparent one.
enum class PalvoGlassStyle { regular, clear };

// Where the material comes from: the system's own glass (from system version 26), or
// the fallback, a blur of what lies behind the host window with a faint tint over the
// surface's shape.
enum class PalvoGlassMaterial { platform, fallback };

// Whether the running system offers its own glass (version 26.0.0 or later, as the
// platform reports it). Asked every time a surface is drawn.
bool platformGlassAvailable();
PalvoGlassMaterial currentGlassMaterial();

// The fallback's window blur radius and its tint: the primary text colour of the light or
// dark appearance at these opacities.
inline constexpr int kGlassFallbackBlurRadius = 30;
double glassFallbackTintOpacity(PalvoGlassStyle style);
QColor glassFallbackTint(PalvoGlassStyle style, const QColor& primaryForeground);

// The rim: white at these opacities, evenly spaced from the top-leading to the
// bottom-trailing corner.
inline constexpr std::array<double, 5> kGlassRimOpacities { 0.35, 0.12, 0.05, 0.12, 0.28 };
QLinearGradient glassRimGradient(const QRectF& bounds);

// A surface's shape: a rectangle with its own radius at each corner (each kept within
// half the shorter side, so the largest radius gives a circle or a capsule).
struct GlassShape {
    QRectF rect;
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    QPainterPath path() const;
    // The shape moved inward by `distance` on every side, its radii shrunk alike.
    GlassShape inset(qreal distance) const;
};

// Paints the material into `shape`: the system's glass drawn as a soft sheen, or the
// fallback's tint (its blur is the host window's; see requestGlassWindowBlur).
void paintGlassMaterial(QPainter& painter, const GlassShape& shape, PalvoGlassStyle style, PalvoGlassMaterial material,
    const QColor& primaryForeground);
// Strokes the rim inside `shape`: the shape inset by half the line width, stroked with
// that width, flat caps, miter joins (limit 10), so the stroke never leaves the shape.
void paintGlassRim(QPainter& painter, const GlassShape& shape, qreal lineWidth);

// Asks the platform to blur what lies behind `window` with `radius`, where it can. The
// radius stays on the window: nothing resets it.
void requestGlassWindowBlur(QWindow& window, int radius);

} // namespace palvo
