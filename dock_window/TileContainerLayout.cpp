// The tile container's sizes and structure: each tile's frame, the sections' runs, what
// scrolls, and how the pointer maps onto a magnified dock.

#include "dock_window/TileContainerLayout.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// Both the length of a tile and its right to magnify ask this, so the two stay in step. A widget
// or smart stack passes even without a span and then counts as one tile through spanCount.
bool showsWidgetSpan(const DockLayoutTile& tile)
{
    switch (tile.kind) {
    case DockTileKind::widget:
    case DockTileKind::smartStack:
        return true;
    case DockTileKind::app:
        return tile.span.has_value(); // an application that shows a widget in place of its icon
    default:
        return false;
    }
}

int spanCount(const DockLayoutTile& tile) { return tile.span ? rawValue(*tile.span) : 1; }

} // namespace

// ---- Tile sizes ----

double tileMainAxisLength(const DockLayoutTile& tile, double t, double spacing, bool compact, bool vertical)
{
    // The divider is settled first, so neither compacting nor the edge changes it: at t = 48 it
    // takes 24.
    if (tile.kind == DockTileKind::divider)
        return t / 2;
    if (showsWidgetSpan(tile) && !vertical && !compact) {
        // The spacing inside the span is counted so that a wide tile lines up with ordinary ones:
        // with t = 48 and spacing 4, a span of 2 takes 2 × 48 + 4 = 100, just as two tiles and
        // their gap do.
        const int k = spanCount(tile);
        return k * t + (k - 1) * spacing;
    }
    return t;
}

Size tileFrameSize(const DockLayoutTile& tile, double rendered, double baseSize, double thickness, double spacing,
    bool compact, bool vertical)
{
    double t = baseSize;
    double cross = thickness;
    // A size at or below the base is drawn at the base, so a tile never shrinks here. Above it,
    // only the tile part grows across the dock and the padding stays: with thickness 64, base 48
    // and rendered 80, the cross extent is 64 − 48 + 80 = 96.
    if (rendered > baseSize) {
        t = rendered;
        cross = thickness - baseSize + rendered;
    }
    const double along = tileMainAxisLength(tile, t, spacing, compact, vertical);
    return vertical ? Size { cross, along } : Size { along, cross };
}

Size tileRunSize(std::span<const DockLayoutTile> tiles, ResolvedDockWindowPosition edge, bool compact, double t,
    double thickness, double spacing, double endInset)
{
    const bool vertical = isVerticalEdge(edge);
    // The count becomes a double before one is taken off. In the unsigned type an empty run would
    // wrap to a huge number instead of giving −1, which the clamp turns into 0.
    const double gaps = spacing * std::max<double>(static_cast<double>(tiles.size()) - 1, 0);
    double along = 0;
    double across = 0;
    for (const DockLayoutTile& tile : tiles) {
        // The same `t` goes in as rendered and base size, so the run is measured unmagnified.
        const Size size = tileFrameSize(tile, t, t, thickness, spacing, compact, vertical);
        along += vertical ? size.height : size.width;
        across = std::max(across, vertical ? size.width : size.height);
    }
    if (tiles.empty())
        across = vertical ? t : thickness;
    along += 2 * endInset + gaps;
    return vertical ? Size { across, along } : Size { along, across };
}
// ---- Structure ----

bool isMagnifiable(const DockLayoutTile& tile, bool compact, bool vertical)
{
    if (tile.kind == DockTileKind::divider)
        return false;
    // These are the cases where tileMainAxisLength gives a single `t`. A wide widget on a
    // horizontal dock that is not compacted keeps its base size.
    if (showsWidgetSpan(tile))
        return spanCount(tile) == 1 || compact || vertical;
    return true;
}

TileContainerStructure makeTileContainerStructure(std::vector<DockLayoutTile> visible, const TileContainerMetrics& metrics)
{
    TileContainerStructure s;
    s.metrics = metrics;
    // The list is moved into the structure before it is split, because the components index into
    // `s.tiles` and `visible` must not be read after the move.
    s.tiles = std::move(visible);
    s.components = layoutComponents(s.tiles);

    const double T = metrics.scaledTileSize();
    const double S = metrics.scaledSpacing();
    const bool vertical = metrics.vertical();
    const bool compact = metrics.compactsWidgets;
    const size_t n = s.tiles.size();
    s.baseLengths.resize(n);
    s.centres.resize(n);
    s.magnifiable.resize(n);
    // Centres are measured from the content's start, the leading inset included. With tiles of 48,
    // spacing 4 and scale 1, the first centre is 8 + 24 = 32 and the second is 60 + 24 = 84.
    double position = metrics.endInset();
    for (size_t i = 0; i < n; ++i) {
        const double length = tileMainAxisLength(s.tiles[i], T, S, compact, vertical);
        s.baseLengths[i] = length;
        s.centres[i] = position + length / 2;
        position += length + S;
        s.magnifiable[i] = isMagnifiable(s.tiles[i], compact, vertical);
    }

    s.componentLengths.reserve(s.components.size());
    double total = 0;
    for (const DockLayoutComponent& component : s.components) {
        double length = 0;
        for (int i = component.first; i < component.first + component.count; ++i)
            length += s.baseLengths[i];
        // Only the gaps inside the component count here. Those between components are added to the
        // total below, so no gap is counted twice.
        length += S * std::max(component.count - 1, 0);
        s.componentLengths.push_back(length);
        total += length;
    }
    total += S * std::max<double>(static_cast<double>(s.components.size()) - 1, 0);
    // Both end insets, 8 × scale each; this must stay in step with endInset(), which the positions
    // above start from.
    total += 16 * metrics.contentScale;
    s.totalContentLength = total;
    return s;
}

// For example, with 600 available at scale 1, spacing 4, three components and 224 taken by the
// other two, 600 − 16 − 224 − 2 × 4 = 352 is left.
double scrollingSectionLength(const TileContainerStructure& structure, int component, double available)
{
    double others = 0;
    for (int i = 0; i < static_cast<int>(structure.components.size()); ++i)
        if (i != component)
            others += structure.componentLengths[i];
    const double S = structure.metrics.scaledSpacing();
    const double gaps = S * std::max<double>(static_cast<double>(structure.components.size()) - 1, 0);
    const double room = std::max(available - 16 * structure.metrics.contentScale, 0.0);
    return std::max(0.0, room - others - gaps);
}

std::optional<ScrollingSection> scrollingSection(const TileContainerStructure& structure, double available)
{
    if (structure.totalContentLength <= available)
        return std::nullopt;
    // The first and last sections are tracked apart from the chosen one, since the end insets
    // depend on where the chosen section stands. Dividers are skipped and can neither scroll nor
    // count as an end.
    int chosen = -1;
    int firstSection = -1;
    int lastSection = -1;
    for (int i = 0; i < static_cast<int>(structure.components.size()); ++i) {
        if (structure.components[i].kind != DockLayoutComponent::Kind::section)
            continue;
        if (firstSection < 0)
            firstSection = i;
        lastSection = i;
        if (chosen < 0 || structure.componentLengths[i] > structure.componentLengths[chosen])
            chosen = i;
    }
    if (chosen < 0)
        return std::nullopt;
    const double length = scrollingSectionLength(structure, chosen, available);
    // Written as a negation so that a NaN length is refused as well as zero. The pass then lays
    // the content out at its full length, with nothing scrolling.
    if (!(length > 0))
        return std::nullopt;

    const TileContainerMetrics& m = structure.metrics;
    ScrollingSection section;
    section.component = chosen;
    section.sectionID = structure.components[chosen].sectionID;
    section.length = length;
    // The inset moves into the scrolled content, so the layout pass starts the viewport that much
    // earlier to keep the first tile in place.
    section.leadingInset = chosen == firstSection ? m.endInset() : 0;
    // A lone section is both first and last and gets both insets. A primary section with others
    // after it gets a quarter of a tile instead while the separator setting is on, 12 for a tile
    // of 48; otherwise the inset stays 0.
    if (chosen == lastSection)
        section.trailingInset = m.endInset();
    else if (section.sectionID == QLatin1String("primary") && m.showsActivePinnedSeparator)
        section.trailingInset = m.scaledTileSize() * 0.25;
    return section;
}

bool contentFitsCentered(const TileContainerStructure& structure, double available, bool somethingScrolls)
{
    // Compacted widgets may leave room: the chrome is then as long as the content and
    // centred, so the tiles are centred too (where the pointer mapping expects them).
    return !somethingScrolls && structure.metrics.contentScale >= 0.999 && structure.totalContentLength <= available + 0.5;
}

// ---- Magnification ----

bool isMagnificationActive(const TileContainerStructure& structure, const TileMagnificationInputs& inputs,
    double canvasMainExtent)
{
    // These tests come before the fit test, so edit mode or a drag stops magnification in either
    // overflow mode.
    if (!inputs.magnificationEnabled || inputs.editModeActive || inputs.tileDragged)
        return false;
    if (!(inputs.largeSize > inputs.systemTileSize))
        return false;
    if (structure.metrics.overflow == DockOverflowBehavior::rescale)
        return true;
    // A canvas extent of zero or less sets no limit. Otherwise the unmagnified length is compared,
    // so growth under the pointer cannot switch magnification off again.
    return canvasMainExtent <= 0 || structure.totalContentLength <= canvasMainExtent;
}

MagnifiedReach magnifiedReach(const TileContainerMetrics& metrics, double largeSize)
{
    // Full strength and a fixed pointer make the reach depend on the settings alone, not on how
    // far the ramp has come. Only the sizes and the radius are read from this geometry.
    const MagnificationGeometry geometry = MagnificationGeometry::forLayoutPass(metrics.tileSize, metrics.contentScale, largeSize, 1, 0.0);
    const double base = geometry.baseSize;
    // The falloff's raised cosine adds up to its radius over the tiles it covers, one
    // tile's pitch apart, plus at most one whole tile.
    const double pitch = std::max(base + metrics.scaledSpacing(), 1.0);
    // With a base of 48, a large size of 96, a radius of 150 and a pitch of 50, this gives 48 × (3
    // + 1) = 192; the pointer's reach of 198 is then added for a drawn reach of 390.
    const double growth = std::max(geometry.largeSize - base, 0.0) * (geometry.radius / pitch + 1);
    const double pointer = geometry.radius + base;
    return { pointer, pointer + growth };
}

PointerMapping magnifiedPointerMapping(const TileContainerStructure& structure, std::span<const double> renderedSizes,
    double pointer)
{
    const TileContainerMetrics& m = structure.metrics;
    const double T = m.scaledTileSize();
    const double S = m.scaledSpacing();
    const double e = m.endInset();
    // Set by the first stretch that holds the pointer and then left alone, while the walk goes on
    // to the last tile to sum the growth.
    std::optional<double> mapped;
    if (pointer < e)
        mapped = pointer;
    double unmagnifiedEdge = e;
    double magnifiedEdge = e;
    double growth = 0;
    for (size_t i = 0; i < structure.tiles.size(); ++i) {
        if (i > 0) {
            // Gaps keep their length, so the distance into one carries over as it is. The first
            // tile has no gap before it: the inset was handled above.
            if (!mapped && pointer < unmagnifiedEdge + S)
                mapped = magnifiedEdge + (pointer - unmagnifiedEdge);
            unmagnifiedEdge += S;
            magnifiedEdge += S;
        }
        const double d = structure.baseLengths[i];
        const double r = renderedSizes[i];
        // This is the length tileFrameSize gives the same tile, so the mapping agrees with the
        // frames the pass lays out.
        const double f = r > T ? tileMainAxisLength(structure.tiles[i], r, S, m.compactsWidgets, m.vertical()) : d;
        // With an inset of 8 and a first tile grown from 48 to 72, a pointer at 32 is halfway in
        // and maps to 8 + 24 / 48 × 72 = 44.
        if (!mapped && pointer < unmagnifiedEdge + d)
            mapped = magnifiedEdge + (pointer - unmagnifiedEdge) / (d > 0 ? d : 1) * f;
        growth += f - d;
        unmagnifiedEdge += d;
        magnifiedEdge += f;
    }
    // Past the last tile the pointer moves by the whole growth, which continues the mapping
    // without a jump at that tile's end.
    return { growth, mapped ? *mapped : pointer + growth };
}

} // namespace palvo
