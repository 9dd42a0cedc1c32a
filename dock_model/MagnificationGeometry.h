#pragma once

#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace palvo {

// The axis the dock's tiles run along: x for a dock on the bottom edge, y for a dock
// on the left or right edge.
enum class MagnificationAxis { x, y };

// Everything one layout pass needs to size its tiles under the pointer. The tile
// container builds it once per pass and asks `magnifiedTileSize` for every tile.
struct MagnificationGeometry {
    // Unmagnified tile size: the effective tile size times the layout's content scale.
    double baseSize = 0;
    // The largest magnified size (the large-size setting, not scaled).
    double largeSize = 0;
    // Reach of the falloff along the axis: 2.5 × baseSize.
    double radius = 0;
    // The magnification strength at the time of the pass, 0 ... 1.
    double strength = 0;
    // The pointer along the axis in tile-strip coordinates; absent when there is no
    // pointer or magnification does not apply.
    std::optional<double> pointerAlongAxis;

    bool operator==(const MagnificationGeometry&) const = default;

    // The geometry of one layout pass. The two sizes come from the dock settings
    // (effective tile size, large size); the content scale from DockLayoutService.
    static MagnificationGeometry forLayoutPass(double effectiveTileSize, double contentScale, double largeSize,
        double strength, std::optional<double> pointerAlongAxis)
    {
        const double base = effectiveTileSize * contentScale;
        return { base, largeSize, 2.5 * base, strength, pointerAlongAxis };
    }
};

// The pointer's coordinate along `axis` in tile-strip coordinates: `pointer` (in the
// window's view coordinates, origin top left) minus the canvas origin on that axis.
// When the tiles fit the canvas (their total length at most the canvas length plus
// 0.5 pt) they stand centred in it, so the centring inset is subtracted as well.
inline std::optional<double> pointerAlongAxis(std::optional<Point> pointer, const Rect& tileCanvasFrame,
    double tilesLength, MagnificationAxis axis)
{
    if (!pointer)
        return std::nullopt;
    const Rect canvas = tileCanvasFrame.standardized();
    const bool alongX = axis == MagnificationAxis::x;
    const double canvasLength = alongX ? canvas.width() : canvas.height();
    double along = alongX ? pointer->x - canvas.x() : pointer->y - canvas.y();
    if (tilesLength <= canvasLength + 0.5)
        along -= std::max(0.0, (canvasLength - tilesLength) * 0.5);
    return along;
}

// The drawn size of a tile whose unmagnified size is `base` and whose centre lies at
// `centre` along the axis (in the coordinates of `pointerAlongAxis`): a raised cosine
// that adds (large − base) × strength under the pointer and falls to nothing at the
// radius. Pure and allocation-free: it runs once per tile per layout pass.
inline double magnifiedTileSize(const MagnificationGeometry& geometry, double base, double centre) noexcept
{
    if (!(geometry.strength > 0) || !(geometry.largeSize > base) || !geometry.pointerAlongAxis || !(geometry.radius > 0))
        return base;
    const double d = std::min(std::abs(*geometry.pointerAlongAxis - centre) / geometry.radius, 1.0);
    const double f = geometry.strength * ((std::cos(d * std::numbers::pi) + 1) * 0.5);
    return base + (geometry.largeSize - base) * f;
}

} // namespace palvo
