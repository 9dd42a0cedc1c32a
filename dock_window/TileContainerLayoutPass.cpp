// The layout pass: every tile's frame and scale from the structure, the canvas and the
// magnification.

#include "dock_window/TileContainerLayout.h"

#include <algorithm>
#include <cmath>

namespace palvo {

// ---- The pass ----

TileContainerLayout layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification)
{
    TileContainerLayout layout;
    layoutTileContainer(structure, canvasFrame, magnification, layout);
    return layout;
}

// Sizes come first, then growth and shift, then positions, since each step reads the one before.
// `layout` may hold an older pass with another number of tiles, so its lists are resized and its
// values set again, zero and empty ones included.
void layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification, TileContainerLayout& layout)
{
    const TileContainerMetrics& m = structure.metrics;
    const bool vertical = m.vertical();
    const double T = m.scaledTileSize();
    const double S = m.scaledSpacing();
    const double thickness = m.thickness();
    const double e = m.endInset();
    const Rect canvas = canvasFrame.standardized();
    // `A` is the canvas's extent along the dock and `B` the one across it; the rest of the pass
    // works in these and turns back to x and y only when it writes a frame.
    const double A = vertical ? canvas.height() : canvas.width();
    const double B = vertical ? canvas.width() : canvas.height();
    const size_t n = structure.tiles.size();

    layout.containerSize = canvas.size;
    // The scrolling section is settled before the centring, which is refused when something
    // scrolls.
    layout.scrolling = m.overflow == DockOverflowBehavior::scroll ? scrollingSection(structure, A) : std::nullopt;
    layout.fitsCentered = contentFitsCentered(structure, A, layout.scrolling.has_value());
    layout.magnificationActive = isMagnificationActive(structure, magnification, A);
    layout.pointerAlongAxis = layout.magnificationActive
        ? pointerAlongAxis(magnification.pointer, canvas, structure.totalContentLength, mainAxis(m.edge))
        : std::nullopt;

    // Rendered sizes.
    layout.renderedSizes.resize(n);
    const MagnificationGeometry geometry = MagnificationGeometry::forLayoutPass(
        m.tileSize, m.contentScale, magnification.largeSize, magnification.strength, layout.pointerAlongAxis);
    // Sizes follow from the unmagnified centres, so one tile's growth does not feed back into
    // another's. The remaining tiles get exactly T, which tileFrameSize takes as not magnified.
    for (size_t i = 0; i < n; ++i)
        layout.renderedSizes[i] = layout.magnificationActive && structure.magnifiable[i]
            ? magnifiedTileSize(geometry, T, structure.centres[i])
            : T;

    // Growth and shift.
    layout.growth = 0;
    layout.shift = 0;
    if (layout.magnificationActive && layout.pointerAlongAxis) {
        const double p = *layout.pointerAlongAxis;
        const PointerMapping mapping = magnifiedPointerMapping(structure, layout.renderedSizes, p);
        layout.growth = mapping.growth;
        // Content longer than the canvas slides so that the point under the pointer stays there: a
        // pointer at 32 that maps to 44 shifts the stack by −12. Shorter content needs no shift.
        if (structure.totalContentLength > A + 0.5)
            layout.shift = p - mapping.mapped;
    }

    // Main-axis lengths and cross extents.
    layout.frames.resize(n);
    double magnifiedTotal = 0;
    int flexibleSpacers = 0;
    for (size_t i = 0; i < n; ++i) {
        const Size size = tileFrameSize(structure.tiles[i], layout.renderedSizes[i], T, thickness, S, m.compactsWidgets, vertical);
        layout.frames[i].frame.size = size;
        magnifiedTotal += vertical ? size.height : size.width;
        if (structure.tiles[i].kind == DockTileKind::flexibleSpacer)
            ++flexibleSpacers;
    }
    // Flexible spacers share the room a full-axis chrome has beyond the content.
    if (flexibleSpacers > 0 && !layout.scrolling && m.axisSizing == DockWindowAxisSizing::fullAxis) {
        const double content = magnifiedTotal + 2 * e + S * std::max<double>(static_cast<double>(n) - 1, 0);
        // With A = 800, content of 700 and two spacers, each gains 50. The content is measured
        // magnified, so spacers give up room as tiles grow, but they never fall below their own
        // length.
        const double extra = std::max(0.0, A - content) / flexibleSpacers;
        for (size_t i = 0; i < n; ++i)
            if (structure.tiles[i].kind == DockTileKind::flexibleSpacer)
                (vertical ? layout.frames[i].frame.size.height : layout.frames[i].frame.size.width) += extra;
    }

    // Positions along the main axis, from the stack's start.
    auto lengthOf = [&](size_t i) {
        // Read only after the spacers have been widened, so the positions below include their
        // extra length.
        const Size& size = layout.frames[i].frame.size;
        return vertical ? size.height : size.width;
    };
    const int componentCount = static_cast<int>(structure.components.size());
    std::vector<double> along(n, 0);
    double position = e;
    double viewportStart = 0;
    layout.scrollContentLength = 0;
    for (int c = 0; c < componentCount; ++c) {
        const DockLayoutComponent& component = structure.components[c];
        if (c > 0)
            position += S;
        // Dividers get the highest value and sections fall with their index: section, divider,
        // section, divider, section gives 5, 5, 3, 5, 1. An earlier section is thus drawn over a
        // later one.
        const int z = component.kind == DockLayoutComponent::Kind::divider ? componentCount : componentCount - component.index;
        const bool scrolls = layout.scrolling && layout.scrolling->component == c;
        // A scrolling section is laid out in its own coordinates from its leading inset; any other
        // continues from where the stack stands.
        double inner = scrolls ? layout.scrolling->leadingInset : position;
        for (int i = component.first; i < component.first + component.count; ++i) {
            if (i > component.first)
                inner += S;
            along[i] = inner;
            inner += lengthOf(i);
            layout.frames[i].z = z;
            layout.frames[i].scrolls = scrolls;
        }
        if (scrolls) {
            const ScrollingSection& section = *layout.scrolling;
            layout.scrollContentLength = inner + section.trailingInset;
            // The viewport starts before `position` by the leading inset, so the first tile,
            // unscrolled, stands where it would without scrolling.
            viewportStart = position - section.leadingInset;
            // The stack moves on by the visible length, not the content's. Both insets come off
            // because one lies before `position` and the other is left for what follows. From 8,
            // with a length of 352 and insets of 8 and 0, the next position is 352, the viewport's
            // end.
            position += section.length - section.leadingInset - section.trailingInset;
        } else {
            position = inner;
        }
    }
    // This length includes magnification and spacers, so a centred stack grows evenly to both
    // sides: on a canvas of 600, a stack of 400 starts at 100, and one grown to 440 starts at 80.
    const double stackLength = position + e;
    const double origin = (layout.fitsCentered ? (A - stackLength) / 2 : 0) + layout.shift;

    // Tiles rest against the dock's own edge and grow away from it. At the bottom with B = 96, a
    // tile 64 high starts at y = 32 and one grown to 96 starts at 0.
    auto crossOrigin = [&](double extent) {
        switch (m.edge) {
        case ResolvedDockWindowPosition::bottom:
        case ResolvedDockWindowPosition::right:
            return B - extent;
        case ResolvedDockWindowPosition::top:
        case ResolvedDockWindowPosition::left:
            return 0.0;
        }
        return 0.0;
    };
    for (size_t i = 0; i < n; ++i) {
        Rect& frame = layout.frames[i].frame;
        // Scrolled tiles stay in content coordinates; the origin and shift reach them through the
        // viewport below, and adding them here too would count them twice.
        const double main = layout.frames[i].scrolls ? along[i] : origin + along[i];
        const double cross = crossOrigin(vertical ? frame.size.width : frame.size.height);
        frame.origin = vertical ? Point { cross, main } : Point { main, cross };
    }
    if (layout.scrolling) {
        const double start = origin + viewportStart;
        const double length = layout.scrolling->length;
        layout.scrollViewport = vertical ? Rect { 0, start, B, length } : Rect { start, 0, length, B };
    } else {
        // Cleared because the storage is reused and could still hold the viewport of a pass that
        // scrolled.
        layout.scrollViewport = Rect {};
    }
}

} // namespace palvo
