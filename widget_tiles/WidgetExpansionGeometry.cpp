/*
 * Works out how large the window expanding from a dock tile is, where it opens and from which
 * direction it slides in. The size is a number of tiles times the tile's unit, plus a margin; the
 * position then depends on that size, the tile, the screen's visible frame and the edge the window
 * opens from. Coordinates grow upwards, so maxY is the top of a rectangle. The functions keep no
 * state, and a missing visible frame simply switches off the fitting to the screen.
 */
#include "widget_tiles/WidgetExpansionGeometry.h"

#include "platform/Platform.h"
#include "platform/Screens.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <algorithm>
#include <cmath>

namespace palvo::widget_expansion {

WidgetExpansionExtent expansionExtent(const WidgetKind& kind)
{
    if (kind.kindCase() == WidgetKind::Case::nowPlaying)
        return { 5, 2 };
    if (kind.isExternal()) {
        // An external widget whose registration is not found gets the general 3 by 3 extent below.
        if (const ExternalWidgetRegistration* loaded = ExternalWidgetRegistry::shared().registration(kind.externalIdentifier()))
            return loaded->metadata.expansionExtent;
    }
    return { 3, 3 };
}

double tileUnit(TileSpan span, Size sourceSize)
{
    const double perTile = sourceSize.width / static_cast<double>(rawValue(span));
    // The smaller of width per tile and height is used, so a wide tile does not inflate the
    // window: span 2 at 130 by 60 gives min(65, 60) = 60.
    const double unit = std::min(perTile, sourceSize.height);
    // Needs its own test: comparisons with NaN are false, so std::max below would return the NaN
    // and spoil every size derived from it.
    if (std::isnan(unit))
        return minimumUnit;
    return std::max(unit, minimumUnit);
}

Layout layout(const WidgetKind& kind, TileSpan span, Size sourceSize)
{
    const WidgetExpansionExtent extent = expansionExtent(kind);
    const double unit = tileUnit(span, sourceSize);
    Layout result;
    result.contentSize = { extent.widthTiles * unit, extent.heightTiles * unit };
    result.windowSize = { result.contentSize.width + 2 * margin, result.contentSize.height + 2 * margin };
    // Spans stop at four tiles, so the five-tile now-playing window reports a span of four
    // although its content is five units wide.
    result.span = tileSpanFromRawValue(std::clamp(extent.widthTiles, 1, 4)).value_or(TileSpan::four);
    return result;
}

Point origin(Size size, const Rect& t, const std::optional<Rect>& v, RectEdge edge)
{
    const double w = size.width;
    const double h = size.height;
    // With no frame to fit into, the window is centred above the tile and not limited in any
    // direction.
    if (!v)
        return { t.midX() - w / 2, t.maxY() };
    switch (edge) {
    case RectEdge::maxX: {
        double x = t.maxX();
        // Opens to the right of the tile and flips to the left when it would pass the right edge,
        // but never starts left of the frame.
        if (t.maxX() + w > v->maxX())
            x = std::max(v->minX(), t.minX() - w);
        // Centred on the tile, then kept in the frame: a middle at 50 and a height of 200 give
        // -50, raised to a frame bottom of 0. The upper limit is applied last, so it wins if the
        // window is taller than the frame.
        const double y = std::min(std::max(t.midY() - h / 2, v->minY()), v->maxY() - h);
        return { x, y };
    }
    case RectEdge::minX: {
        double x = t.minX() - w;
        // With no room on the left the window opens on the right, kept on the screen
        // as well (a window past the screen's edge could not be reached).
        if (x < v->minX())
            x = std::max(v->minX(), std::min(t.maxX(), v->maxX() - w));
        const double y = std::min(std::max(t.midY() - h / 2, v->minY()), v->maxY() - h);
        return { x, y };
    }
    case RectEdge::minY: {
        // A dock at the top: below the tile, else above it, on the screen.
        double y = t.minY() - h;
        if (y < v->minY())
            y = std::min(t.maxY(), v->maxY() - h);
        const double x = std::min(std::max(t.midX() - w / 2, v->minX()), v->maxX() - w);
        return { x, y };
    }
    case RectEdge::maxY:
        break;
    }
    double y = t.maxY();
    // Above the tile by default; without enough room there it goes below, though not under the
    // frame's bottom.
    if (t.maxY() + h > v->maxY())
        y = std::max(v->minY(), t.minY() - h);
    const double x = std::min(std::max(t.midX() - w / 2, v->minX()), v->maxX() - w);
    return { x, y };
}

// The offset points from the window back towards the tile: a window opening to the right is
// displaced to the left, one opening upwards is displaced down.
Point slideOffset(RectEdge edge)
{
    switch (edge) {
    case RectEdge::maxX:
        return { -slideDistance, 0 };
    case RectEdge::minX:
        return { slideDistance, 0 };
    case RectEdge::minY:
        return { 0, slideDistance };
    case RectEdge::maxY:
        break;
    }
    return { 0, -slideDistance };
}

std::optional<Rect> visibleFrameFor(const Rect& tile)
{
    auto screens = Platform::find<Screens>();
    if (!screens)
        return std::nullopt;
    // The first screen that touches the tile wins, not the one with the largest overlap, so the
    // list's order matters for a tile across two screens. The main screen is the fallback when
    // none touches it.
    for (const Screen& screen : screens->screens())
        if (screen.visibleFrame.intersects(tile))
            return screen.visibleFrame;
    if (const std::optional<Screen> main = screens->mainScreen())
        return main->visibleFrame;
    return std::nullopt;
}

} // namespace palvo::widget_expansion
